# Files of Notch; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Notch/Foo.h Notch/Foo.cpp)
# list(APPEND QM_QML Notch/Foo.qml)
