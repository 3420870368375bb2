# Files of Features/Stats; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Stats/SystemStats.h Features/Stats/SystemStats.cpp
  Features/Stats/Sparkline.h Features/Stats/Sparkline.cpp
  Features/Stats/StatsLook.h Features/Stats/StatsLook.cpp
)
list(APPEND QM_QML
  Features/Stats/StatsPage.qml
  Features/Stats/HostedStatsPage.qml
  Features/Stats/Meter.qml
)
