/*
 * Separates the two directions of a player connection. setPlayer() and removePlayer() change the
 * list behind players() and then emit the matching signal, while the command overrides only append
 * their arguments to public lists. A command therefore causes no signal or state change; a test
 * that wants a player to react must call setPlayer() afterwards.
 */
#pragma once

#include "Platform/MediaPlayers.h"

#include <tuple>

namespace Testing {

/// Media players a test sets up; every command is recorded, none changes a player.
class FakeMediaPlayers final : public Platform::MediaPlayers {
public:
    QList<Platform::MediaPlayerState> players() const override { return m_players; }

    /// Adds the player, or replaces the one of the same bus name.
    void setPlayer(const Platform::MediaPlayerState& state)
    {
        for (Platform::MediaPlayerState& player : m_players) {
            if (player.busName == state.busName) {
                // Replaced in place, so the player keeps its position in the list.
                player = state;
                emit playerChanged(state.busName);
                return;
            }
        }
        m_players.append(state);
        emit playerAdded(state.busName);
    }

    void removePlayer(const QString& busName)
    {
        // Signals only when an entry was removed; an unknown bus name stays silent.
        if (m_players.removeIf([&](const auto& p) { return p.busName == busName; }) > 0)
            emit playerRemoved(busName);
    }

    // Recorded even when no player has this bus name. Each kind of command has its own list, so
    // order is kept within a kind but not between kinds.
    void send(const QString& busName, Platform::MediaCommand command) override { commands.append({busName, command}); }
    void setPosition(const QString& busName, const QString& trackId, double seconds) override
    {
        positions.append({busName, trackId, seconds});
    }
    void seek(const QString& busName, double offsetSeconds) override { seeks.append({busName, offsetSeconds}); }
    void setShuffle(const QString& busName, bool on) override { shuffles.append({busName, on}); }
    void refreshPosition(const QString& busName) override { refreshes.append(busName); }
    void raise(const QString& busName) override { raises.append(busName); }

    QList<std::pair<QString, Platform::MediaCommand>> commands;
    QList<std::tuple<QString, QString, double>> positions;
    QList<std::pair<QString, double>> seeks;
    QList<std::pair<QString, bool>> shuffles;
    QStringList refreshes;
    QStringList raises;

private:
    QList<Platform::MediaPlayerState> m_players;
};

} // namespace Testing
