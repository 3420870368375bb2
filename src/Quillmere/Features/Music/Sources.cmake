# Files of Features/Music; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Features/Music/Foo.h Features/Music/Foo.cpp)
# list(APPEND QM_QML Features/Music/Foo.qml)
