# Files of Features/Mirror; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Features/Mirror/Foo.h Features/Mirror/Foo.cpp)
# list(APPEND QM_QML Features/Mirror/Foo.qml)
