#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace Platform {

/// The calls of the module "quillmere-keyring", which holds QtKeychain and libsecret so that
/// the program maps them only once the keyring is used. The module exports
/// `quillmere_keyring_api`, returning this table. Each call starts one job on the calling
/// thread's event loop; `answer` is called once, on that thread, when the keyring answers.
struct KeychainApi {
    /// How a job ended.
    enum class Outcome {
        Done,
        NotFound,
        Denied, ///< locked, or the user refused
        NoBackend,
        Other,
    };
    using Answer = std::function<void(Outcome outcome, const QByteArray& data)>;

    void (*read)(const QString* service, const QString* key, const Answer* answer);
    void (*write)(const QString* service, const QString* key, const QString* text, const Answer* answer);
    void (*remove)(const QString* service, const QString* key, const Answer* answer);
};

using KeychainApiFn = const KeychainApi* (*)();

} // namespace Platform
