# Files of App; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES App/Foo.h App/Foo.cpp)
# list(APPEND QM_QML App/Foo.qml)
