# Files of Features/Alerts; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Features/Alerts/Foo.h Features/Alerts/Foo.cpp)
# list(APPEND QM_QML Features/Alerts/Foo.qml)
