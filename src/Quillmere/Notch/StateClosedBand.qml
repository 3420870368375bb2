import QtQuick
import Quillmere.Base
import Quillmere.Features.Agents
import Quillmere.Features.Music
import Quillmere.Features.Timers
import Quillmere.Notch

// The closed band of a notch state that no panel shows, reading the stores of its engine.
ClosedActivityView {
    id: band

    required property NotchState notch
    readonly property var upcoming: notch.upcoming

    closed: notch.closed
    toast: notch.toast
    notchStyle: notch.style === "notch"
    baseWidth: notch.baseSize.width
    baseHeight: notch.baseSize.height
    earWidth: notch.earWidth
    hudPanel: notch.hudPanel
    mediaKind: notch.mediaKind
    artwork: MusicController?.artwork
    musicTint: MusicController?.tint ?? "white"
    tintEnabled: Prefs.musicTint
    playing: MusicController?.isPlaying ?? false
    timers: TimerStore?.timers ?? []
    timerRinging: TimerStore?.ringing ?? false
    timerNow: TimerStore?.now ?? new Date()
    agents: AgentStore
    hasEvent: upcoming !== null && upcoming !== undefined
    Binding on event { value: band.upcoming; when: band.hasEvent }
    now: notch.bandTime
}
