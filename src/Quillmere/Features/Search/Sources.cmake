# Files of Features/Search; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Features/Search/Foo.h Features/Search/Foo.cpp)
# list(APPEND QM_QML Features/Search/Foo.qml)
