#pragma once

#include "Platform/SecretStore.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>

namespace Testing {

/// A keyring in memory. `status` makes every operation fail as a keyring can (Locked,
/// Unavailable, Failed); with `held` set, answers wait until answerAll(), as a slow keyring's.
class FakeSecretStore final : public Platform::SecretStore {
public:
    void read(const QString& name, QObject* context, ReadDone done) override
    {
        ++reads;
        answer(context, [this, name, done] {
            if (status != Status::Done)
                done(status, QString());
            else if (items.contains(name))
                done(Status::Done, items.value(name));
            else
                done(Status::NotFound, QString());
        });
    }
    void write(const QString& name, const QString& secret, QObject* context, Done done) override
    {
        answer(context, [this, name, secret, done] {
            if (status == Status::Done)
                items.insert(name, secret);
            done(status);
        });
    }
    void remove(const QString& name, QObject* context, Done done) override
    {
        answer(context, [this, name, done] {
            if (status == Status::Done)
                items.remove(name);
            done(status);
        });
    }

    /// Runs the answers held back so far, in order.
    void answerAll()
    {
        const auto pending = std::exchange(m_pending, {});
        for (const auto& [context, fn] : pending) {
            if (context)
                fn();
        }
    }

    QHash<QString, QString> items;
    Status status = Status::Done;
    bool held = false;
    int reads = 0;

private:
    void answer(QObject* context, std::function<void()> fn)
    {
        if (held)
            m_pending.append({QPointer<QObject>(context), std::move(fn)});
        else
            fn();
    }

    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_pending;
};

} // namespace Testing
