# Files of Features/Windows; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Features/Windows/Foo.h Features/Windows/Foo.cpp)
# list(APPEND QM_QML Features/Windows/Foo.qml)
