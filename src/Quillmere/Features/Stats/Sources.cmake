# Files of Features/Stats; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Features/Stats/Foo.h Features/Stats/Foo.cpp)
# list(APPEND QM_QML Features/Stats/Foo.qml)
