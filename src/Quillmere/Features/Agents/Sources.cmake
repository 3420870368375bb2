# Files of Features/Agents; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Features/Agents/Foo.h Features/Agents/Foo.cpp)
# list(APPEND QM_QML Features/Agents/Foo.qml)

# Application icons of agents and their hosts.
list(APPEND QM_SOURCES
  Features/Agents/AppIcons.h Features/Agents/AppIcons.cpp
  Features/Agents/AppIconProvider.h Features/Agents/AppIconProvider.cpp
  Features/Agents/AppIconSources.h Features/Agents/AppIconSources.cpp
)
