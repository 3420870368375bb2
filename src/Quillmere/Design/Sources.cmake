# Files of Design; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Design/LocalBox.h Design/LocalBox.cpp
  Design/SpringRule.h Design/SpringRule.cpp
  Design/SpringAnimator.h Design/SpringAnimator.cpp
  Design/Design.h Design/Design.cpp
  Design/Transitions.h Design/Transitions.cpp
  Design/Indicators.h Design/Indicators.cpp
  Design/ProgressRingShape.h Design/ProgressRingShape.cpp
  Design/AnimationTicker.h Design/AnimationTicker.cpp
  Design/ShimmerBand.h Design/ShimmerBand.cpp
  Design/ButtonStyles.h Design/ButtonStyles.cpp
  Design/CapsuleMask.h Design/CapsuleMask.cpp
  Design/NumericRoll.h Design/NumericRoll.cpp
  Design/TextFit.h Design/TextFit.cpp
)
list(APPEND QM_QML
  Design/Glyph.qml
  Design/Materialize.qml
  Design/PageSlide.qml
  Design/PageTransition.qml
  Design/BlurReplace.qml
  Design/PageDots.qml
  Design/ProgressRing.qml
  Design/ShimmerText.qml
  Design/PressableStyle.qml
  Design/PillButtonStyle.qml
  Design/GlyphCircleStyle.qml
  Design/SmallChipStyle.qml
  Design/EmptyState.qml
  Design/NumericText.qml
  Design/SurfaceToolTip.qml
  Design/MaskEffect.qml
  Design/BlurEffect.qml
  Design/MaskedMaterialize.qml
)
list(APPEND QM_SHADERS
  Design/shaders/mask.frag
  Design/shaders/blur.frag
)
# Views that the surface and the pages share: rounded pictures, the row beside the cutout,
# the surface's menu, and the probes that report where items stand.
list(APPEND QM_SOURCES
  Design/RoundedImage.h Design/RoundedImage.cpp
  Design/NotchProbeKey.h Design/NotchProbeKey.cpp
)
list(APPEND QM_QML Design/CutoutRow.qml Design/SurfaceMenu.qml)
