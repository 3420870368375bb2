#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <string>
#include <vector>

namespace Platform {

/// The calls of the module "quillmere-recognizer", which holds pocketsphinx (and the numeric
/// libraries it brings) so that the program maps them only once speech is recognised. The
/// module exports `quillmere_recognizer_api`, returning this table. A handle holds two
/// decoders: the live one, with the searches "questions" (the English language model) and
/// "commands" (the grammar), and the batch one for the final command pass. Every call with
/// a handle comes from the one thread that owns it.
struct PocketSphinxApi {
    /// One word of a decoded utterance: its length in frames and its acoustic score.
    struct Word {
        std::string word;
        int frames = 0;
        int acoustic = 0;
    };

    /// Both decoders from the models in `modelDir` and the JSGF `grammar`; null when they
    /// cannot be loaded.
    void* (*open)(const QString* modelDir, const std::string* grammar);
    void (*close)(void* decoders);
    /// Begins a live utterance against `search`.
    bool (*begin)(void* decoders, const char* search);
    bool (*process)(void* decoders, const qint16* samples, std::size_t count);
    bool (*inSpeech)(void* decoders);
    /// The live decoder's best guess so far; empty when it has none.
    std::string (*hypothesis)(void* decoders);
    void (*end)(void* decoders);
    /// Decodes a whole utterance against the command grammar: its hypothesis (empty for
    /// none) and its words.
    std::string (*commandPass)(void* decoders, const qint16* samples, std::size_t count, std::vector<Word>* words);
};

using PocketSphinxApiFn = const PocketSphinxApi* (*)();

} // namespace Platform
