# Files of Features/Timers; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Features/Timers/Foo.h Features/Timers/Foo.cpp)
# list(APPEND QM_QML Features/Timers/Foo.qml)
