# Files of App; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  App/Log.h App/Log.cpp
  App/MotionTuning.h
  App/NotchPage.h App/NotchPage.cpp
  App/DisplayStyle.h App/DisplayStyle.cpp
  App/Prefs.h App/Prefs.cpp
  App/Services.h App/Services.cpp
  App/Updates.h App/Updates.cpp
  App/RawUrl.h App/RawUrl.cpp
  App/CommandLine.h App/CommandLine.cpp
  App/AppTargets.h
  App/LiveAppTargets.h App/LiveAppTargets.cpp
  App/AppDelegate.h App/AppDelegate.cpp
  App/AppBusAdaptor.h App/AppBusAdaptor.cpp
  App/SingleInstance.h App/SingleInstance.cpp
  App/LocalBox.h App/LocalBox.cpp
  App/SpringRule.h App/SpringRule.cpp
  App/SpringAnimator.h App/SpringAnimator.cpp
  App/Design.h App/Design.cpp
  App/AgentPhase.h App/AgentPhase.cpp
  App/Transitions.h App/Transitions.cpp
  App/Indicators.h App/Indicators.cpp
  App/ProgressRingShape.h App/ProgressRingShape.cpp
  App/ShimmerBand.h App/ShimmerBand.cpp
  App/ButtonStyles.h App/ButtonStyles.cpp
  App/CapsuleMask.h App/CapsuleMask.cpp
  App/TextFit.h App/TextFit.cpp
)
list(APPEND QM_QML
  App/Glyph.qml
  App/Materialize.qml
  App/PageSlide.qml
  App/PageTransition.qml
  App/PageDots.qml
  App/ProgressRing.qml
  App/ShimmerText.qml
  App/PressableStyle.qml
  App/PillButtonStyle.qml
  App/GlyphCircleStyle.qml
  App/SmallChipStyle.qml
  App/EmptyState.qml
  App/SurfaceToolTip.qml
)

# Text whose changed characters roll (countdowns).
list(APPEND QM_SOURCES App/NumericRoll.h App/NumericRoll.cpp)
list(APPEND QM_QML App/NumericText.qml)

# `quillmere --version` prints the project's version.
set_source_files_properties(App/CommandLine.cpp PROPERTIES COMPILE_DEFINITIONS QUILLMERE_VERSION="${PROJECT_VERSION}")
