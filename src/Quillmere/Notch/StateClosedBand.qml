import QtQuick
import Quillmere.Base
import Quillmere.Features.Agents
import Quillmere.Features.Calendar
import Quillmere.Features.Music
import Quillmere.Features.Timers
import Quillmere.Notch

// The closed band of a notch state, reading the stores of its engine. The state may come
// after the band is made (a loader sets it once the band is ready).
ClosedActivityView {
    id: band

    property NotchState notch: null
    // The panel's controller, where the band is in one: it checks the camera.
    property NotchController controller: null
    readonly property var upcoming: notch?.upcoming

    closed: notch?.closed ?? "idle"
    Binding on toast { value: band.notch.toast; when: band.notch !== null }
    notchStyle: notch?.style === "notch"
    baseWidth: notch?.baseSize.width ?? 185
    baseHeight: notch?.baseSize.height ?? 32
    earWidth: notch?.earWidth ?? 42
    hovering: notch?.hovering ?? false
    hudPanel: notch?.hudPanel ?? false
    blurs: !(notch?.isOpen ?? false)
    mediaKind: notch?.mediaKind ?? "music"
    artwork: MusicController?.artwork
    musicTint: MusicController?.tint ?? "white"
    tintEnabled: Prefs.musicTint
    playing: MusicController?.isPlaying ?? false
    audioLevels: AudioLevels?.levels ?? []
    audioLive: AudioLevels?.live ?? false
    timers: TimerStore?.timers ?? []
    timerRinging: TimerStore?.ringing ?? false
    timerNow: TimerStore?.now ?? new Date()
    agents: AgentStore
    hasEvent: upcoming !== null && upcoming !== undefined
    Binding on event { value: band.upcoming; when: band.hasEvent }
    now: notch?.bandTime ?? new Date()

    onJoin: (event) => CalendarStore.join(event)
    onDismiss: (event) => CalendarStore.dismiss(event.id)
    onCameraCheck: band.controller?.checkCamera()
}
