# Files of Dev; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Dev/Foo.h Dev/Foo.cpp)
# list(APPEND QM_QML Dev/Foo.qml)
