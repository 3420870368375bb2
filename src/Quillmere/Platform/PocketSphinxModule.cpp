// The pocketsphinx side of speech recognition, built as a module of its own that the
// recogniser loads when it first decodes: pocketsphinx, sphinxbase and their numeric
// libraries stay out of the process until then.

#include "Platform/PocketSphinxModule.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <mutex>

namespace {

using Platform::PocketSphinxApi;

struct Decoders {
    ps_decoder_t* live = nullptr;
    ps_decoder_t* commands = nullptr;
};

Decoders* decoders(void* handle)
{
    return static_cast<Decoders*>(handle);
}

// Accepts null and a half-filled pair, so openDecoders can use it to clean up when only one
// decoder came up.
void closeDecoders(void* handle)
{
    Decoders* d = decoders(handle);
    if (!d)
        return;
    if (d->live)
        ps_free(d->live);
    if (d->commands)
        ps_free(d->commands);
    delete d;
}

void* openDecoders(const QString* modelDir, const std::string* grammar)
{
    static std::once_flag quiet;
    // The library's log is switched off for the whole process, so once is enough.
    std::call_once(quiet, [] { err_set_logfp(nullptr); });

    const QByteArray hmm = (*modelDir + QStringLiteral("/en-us")).toLocal8Bit();
    const QByteArray dict = (*modelDir + QStringLiteral("/cmudict-en-us.dict")).toLocal8Bit();
    const QByteArray lm = (*modelDir + QStringLiteral("/en-us.lm.bin")).toLocal8Bit();

    // The two configurations differ only in how the audio's mean is removed: "live" keeps an
    // estimate while samples stream in, "batch" takes it over the complete utterance.
    cmd_ln_t* liveConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(),
                                       "-cmn", "live", nullptr);
    cmd_ln_t* batchConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(),
                                        "-cmn", "batch", nullptr);
    auto* d = new Decoders;
    d->live = liveConfig ? ps_init(liveConfig) : nullptr;
    d->commands = batchConfig ? ps_init(batchConfig) : nullptr;
    // ps_init keeps its own reference to the configuration, so ours is released whether or not it
    // succeeded.
    if (liveConfig)
        cmd_ln_free_r(liveConfig);
    if (batchConfig)
        cmd_ln_free_r(batchConfig);

    // A search must be registered under its name before ps_set_search can pick it. The batch
    // decoder stays on "commands" for good; the live one gets its search in begin().
    const bool ok = d->live && d->commands && ps_set_lm_file(d->live, "questions", lm.constData()) == 0
        && ps_set_jsgf_string(d->live, "commands", grammar->c_str()) == 0
        && ps_set_jsgf_string(d->commands, "commands", grammar->c_str()) == 0
        && ps_set_search(d->commands, "commands") == 0;
    if (!ok) {
        closeDecoders(d);
        return nullptr;
    }
    return d;
}

bool begin(void* handle, const char* search)
{
    ps_decoder_t* live = decoders(handle)->live;
    return ps_set_search(live, search) >= 0 && ps_start_utt(live) >= 0;
}

// The last FALSE says that this is one piece of a longer utterance, not all of it.
bool process(void* handle, const qint16* samples, std::size_t count)
{
    return ps_process_raw(decoders(handle)->live, samples, count, FALSE, FALSE) >= 0;
}

bool inSpeech(void* handle)
{
    return ps_get_in_speech(decoders(handle)->live) != 0;
}

// The decoder returns null when it has no hypothesis, and a std::string must not be built from
// null.
std::string text(const char* hypothesis)
{
    return hypothesis ? std::string(hypothesis) : std::string();
}

std::string hypothesis(void* handle)
{
    int32 score = 0;
    return text(ps_get_hyp(decoders(handle)->live, &score));
}

void end(void* handle)
{
    ps_end_utt(decoders(handle)->live);
}

std::string commandPass(void* handle, const qint16* samples, std::size_t count,
                        std::vector<PocketSphinxApi::Word>* words)
{
    ps_decoder_t* commands = decoders(handle)->commands;
    if (ps_start_utt(commands) < 0)
        return {};
    // TRUE marks the samples as the whole utterance, which the batch mean needs.
    ps_process_raw(commands, samples, count, FALSE, TRUE);
    ps_end_utt(commands);
    int32 score = 0;
    const std::string heard = text(ps_get_hyp(commands, &score));
    if (heard.empty())
        return {};
    // ps_seg_next frees the iterator when it reaches the end, so running the loop to its end
    // leaves nothing to release.
    for (ps_seg_t* seg = ps_seg_iter(commands); seg; seg = ps_seg_next(seg)) {
        int start = 0;
        int last = 0;
        ps_seg_frames(seg, &start, &last);
        int32 acoustic = 0;
        int32 language = 0;
        int32 backoff = 0;
        ps_seg_prob(seg, &acoustic, &language, &backoff);
        // Both frame numbers are inclusive, hence the + 1: a word from frame 10 to frame 24 lasts
        // 15 frames.
        words->push_back({ps_seg_word(seg), last - start + 1, acoustic});
    }
    return heard;
}

// The entries are matched to the table's fields by position. close and end have the same
// signature, so swapping them would still compile.
const PocketSphinxApi kApi{openDecoders, closeDecoders, begin, process, inSpeech, hypothesis, end, commandPass};

} // namespace

// C linkage keeps the exported name unmangled, so the recogniser can look it up by its plain text.
extern "C" Q_DECL_EXPORT const PocketSphinxApi* quillmere_recognizer_api()
{
    return &kApi;
}
