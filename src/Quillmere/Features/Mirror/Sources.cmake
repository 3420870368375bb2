# Files of Features/Mirror; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Mirror/MirrorModel.h Features/Mirror/MirrorModel.cpp
  Features/Mirror/MirrorPreview.h Features/Mirror/MirrorPreview.cpp
)
list(APPEND QM_QML
  Features/Mirror/MirrorPage.qml
  Features/Mirror/HostedMirrorPage.qml
)
