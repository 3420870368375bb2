# Files of App; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  App/Log.h App/Log.cpp
  App/MotionTuning.h
  App/NotchPage.h App/NotchPage.cpp
  App/DisplayStyle.h App/DisplayStyle.cpp
  App/Prefs.h App/Prefs.cpp
  App/Services.h App/Services.cpp
  App/Updates.h App/Updates.cpp
  App/RawUrl.h App/RawUrl.cpp
  App/AppTargets.h
  App/LiveAppTargets.h App/LiveAppTargets.cpp
  App/AppDelegate.h App/AppDelegate.cpp
  App/AppBusAdaptor.h App/AppBusAdaptor.cpp
  App/SingleInstance.h App/SingleInstance.cpp
  App/LocalBox.h App/LocalBox.cpp
)
