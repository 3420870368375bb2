/*
 * Translates symbol names used by the interface into Material Icons ligatures, the words that the
 * icon font draws as pictures. All three public functions read one constant hash table, built on
 * first use. Looking up a glyph has three outcomes: nothing for an empty name, the mapped ligature
 * for a listed one, and a fixed fallback for an unlisted one, which is also logged once. Callers
 * that need to know whether a name is really mapped must ask contains(), since the fallback comes
 * back like an ordinary glyph.
 */
#include "Platform/Symbols.h"

#include "Platform/Log.h"

#include <QHash>
#include <QSet>

namespace Platform {

namespace {

// Symbol name → Material Icons ligature. Closest meaning wins over closest shape.
const QHash<QString, QString>& table()
{
    // Keys are matched exactly, so a name and its ".fill" form need an entry each: "capslock" and
    // "capslock.fill" are both listed, while "bell.fill" is listed and plain "bell" would get the
    // fallback. Names that are the same on both sides, such as "folder" or "wifi", must be listed
    // too, as an unlisted name is not passed through. Several keys may share a ligature
    // ("airpodspro" and "beats.headphones" both give "headphones"), so the table cannot be read
    // backwards. Keep each key unique, because a hash holds one value per key.
    static const QHash<QString, QString> kTable{
        {QStringLiteral("airplayaudio"), QStringLiteral("cast")},
        {QStringLiteral("airpodspro"), QStringLiteral("headphones")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("refresh")},
        {QStringLiteral("arrow.down.to.line"), QStringLiteral("vertical_align_bottom")},
        {QStringLiteral("arrow.left.arrow.right"), QStringLiteral("swap_horiz")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("swap_vert")},
        {QStringLiteral("arrow.up.forward.app"), QStringLiteral("open_in_new")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("undo")},
        {QStringLiteral("backward.fill"), QStringLiteral("fast_rewind")},
        {QStringLiteral("beats.headphones"), QStringLiteral("headphones")},
        {QStringLiteral("bell.fill"), QStringLiteral("notifications")},
        {QStringLiteral("bell.slash.fill"), QStringLiteral("notifications_off")},
        {QStringLiteral("bolt.fill"), QStringLiteral("bolt")},
        {QStringLiteral("book.pages"), QStringLiteral("menu_book")},
        {QStringLiteral("bubble.left.and.text.bubble.right"), QStringLiteral("forum")},
        {QStringLiteral("calendar"), QStringLiteral("event")},
        {QStringLiteral("camera.fill"), QStringLiteral("photo_camera")},
        {QStringLiteral("camera.viewfinder"), QStringLiteral("center_focus_strong")},
        {QStringLiteral("capslock"), QStringLiteral("keyboard_capslock")},
        {QStringLiteral("capslock.fill"), QStringLiteral("keyboard_capslock")},
        {QStringLiteral("character.book.closed.fill"), QStringLiteral("translate")},
        {QStringLiteral("character.bubble"), QStringLiteral("translate")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("check_circle_outline")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("check_circle")},
        {QStringLiteral("circle"), QStringLiteral("radio_button_unchecked")},
        {QStringLiteral("circle.dashed"), QStringLiteral("data_usage")},
        {QStringLiteral("circle.dotted.circle"), QStringLiteral("radio_button_checked")},
        {QStringLiteral("clock.fill"), QStringLiteral("schedule")},
        {QStringLiteral("cpu"), QStringLiteral("memory")},
        {QStringLiteral("display"), QStringLiteral("desktop_windows")},
        {QStringLiteral("display.trianglebadge.exclamationmark"), QStringLiteral("desktop_access_disabled")},
        {QStringLiteral("doc"), QStringLiteral("description")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("content_copy")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("warning")},
        {QStringLiteral("film"), QStringLiteral("movie")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("forward.fill"), QStringLiteral("fast_forward")},
        {QStringLiteral("gauge.with.dots.needle.50percent"), QStringLiteral("speed")},
        {QStringLiteral("gearshape"), QStringLiteral("settings")},
        {QStringLiteral("hammer"), QStringLiteral("build")},
        {QStringLiteral("heart"), QStringLiteral("favorite")},
        {QStringLiteral("hifispeaker"), QStringLiteral("speaker")},
        {QStringLiteral("hifispeaker.fill"), QStringLiteral("speaker")},
        {QStringLiteral("internaldrive"), QStringLiteral("storage")},
        {QStringLiteral("keyboard"), QStringLiteral("keyboard")},
        {QStringLiteral("ladybug"), QStringLiteral("bug_report")},
        {QStringLiteral("lightbulb"), QStringLiteral("lightbulb")},
        {QStringLiteral("lock.fill"), QStringLiteral("lock")},
        {QStringLiteral("lock.open.fill"), QStringLiteral("lock_open")},
        {QStringLiteral("lock.shield"), QStringLiteral("security")},
        {QStringLiteral("macwindow"), QStringLiteral("web_asset")},
        {QStringLiteral("mappin"), QStringLiteral("place")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("search")},
        {QStringLiteral("memorychip"), QStringLiteral("developer_board")},
        {QStringLiteral("mic.fill"), QStringLiteral("mic")},
        {QStringLiteral("minus"), QStringLiteral("remove")},
        {QStringLiteral("music.note"), QStringLiteral("music_note")},
        {QStringLiteral("network"), QStringLiteral("settings_ethernet")},
        {QStringLiteral("paperplane"), QStringLiteral("send")},
        {QStringLiteral("pause.fill"), QStringLiteral("pause")},
        {QStringLiteral("play.fill"), QStringLiteral("play_arrow")},
        {QStringLiteral("play.rectangle"), QStringLiteral("smart_display")},
        {QStringLiteral("plus"), QStringLiteral("add")},
        {QStringLiteral("plus.forwardslash.minus"), QStringLiteral("calculate")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("help_outline")},
        {QStringLiteral("quote.opening"), QStringLiteral("format_quote")},
        {QStringLiteral("record.circle.fill"), QStringLiteral("fiber_manual_record")},
        {QStringLiteral("rectangle.and.hand.point.up.left"), QStringLiteral("touch_app")},
        {QStringLiteral("shuffle"), QStringLiteral("shuffle")},
        {QStringLiteral("sparkle.magnifyingglass"), QStringLiteral("manage_search")},
        {QStringLiteral("sparkles"), QStringLiteral("auto_awesome")},
        {QStringLiteral("speaker.slash.fill"), QStringLiteral("volume_off")},
        {QStringLiteral("speaker.wave.1.fill"), QStringLiteral("volume_mute")},
        {QStringLiteral("speaker.wave.2"), QStringLiteral("volume_down")},
        {QStringLiteral("speaker.wave.2.fill"), QStringLiteral("volume_down")},
        {QStringLiteral("speaker.wave.3.fill"), QStringLiteral("volume_up")},
        {QStringLiteral("square.grid.2x2.fill"), QStringLiteral("grid_view")},
        {QStringLiteral("sun.max.fill"), QStringLiteral("brightness_high")},
        {QStringLiteral("sun.min.fill"), QStringLiteral("brightness_low")},
        {QStringLiteral("tray.fill"), QStringLiteral("inbox")},
        {QStringLiteral("video"), QStringLiteral("videocam")},
        {QStringLiteral("video.fill"), QStringLiteral("videocam")},
        {QStringLiteral("video.slash.fill"), QStringLiteral("videocam_off")},
        {QStringLiteral("wave.3.right"), QStringLiteral("sensors")},
        {QStringLiteral("waveform"), QStringLiteral("graphic_eq")},
        {QStringLiteral("wifi"), QStringLiteral("wifi")},
        {QStringLiteral("wifi.slash"), QStringLiteral("wifi_off")},
        {QStringLiteral("xmark"), QStringLiteral("close")},
        {QStringLiteral("xmark.circle"), QStringLiteral("highlight_off")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("cancel")},
    };
    // Handing out a reference to the one static table avoids a copy per lookup, and it lets
    // iterators taken from separate calls be compared with each other.
    return kTable;
}

} // namespace

// Returns text to be drawn in the icon font, not a character code. For example, "xmark" gives
// "close", and an unlisted "bell" gives the fallback and a line in the log. No input is treated as
// an error, so a missing entry shows up as a wrong picture and not as a failure.
QString Symbols::glyph(const QString& symbol)
{
    // A view with no symbol yet draws nothing rather than the stand-in.
    if (symbol.isEmpty())
        return {};
    // A single find serves both the test and the value. Using contains() followed by value() would
    // hash the name twice, and operator[] is not available for inserting here because the table is
    // const.
    const auto it = table().constFind(symbol);
    if (it != table().constEnd())
        return it.value();
    // Remembers which unknown names have been logged, because a view may ask for the same glyph
    // over and over and would otherwise fill the log. The set lives as long as the process and
    // grows by one entry for each distinct unknown name, so a name is reported once per run,
    // however many views use it.
    static QSet<QString> s_reported;
    if (!s_reported.contains(symbol)) {
        s_reported.insert(symbol);
        Log::info(QStringLiteral("Symbols: no glyph for \"%1\"").arg(symbol));
    }
    // Reached on every request for an unknown name, not just the first; only the logging above is
    // limited to once.
    return QString::fromLatin1(kFallback);
}

// Lists the symbol names, not the ligatures. The order is that of a hash, which is unspecified and
// can differ between runs, so sort the result wherever the order matters. The list is a new copy
// on each call.
QStringList Symbols::names()
{
    return table().keys();
}

// Looks in the table alone: it neither falls back nor logs, so it can be used to check a name
// without marking it as reported. An empty name counts as not contained, although glyph() answers
// it with nothing instead of the fallback.
bool Symbols::contains(const QString& symbol)
{
    return table().contains(symbol);
}

} // namespace Platform
