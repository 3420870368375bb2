// Compiled into notchcore only: linking any Qt module would define one of these.
#if defined(QT_CORE_LIB) || defined(QT_GUI_LIB) || defined(QT_QML_LIB) || defined(QT_WIDGETS_LIB)
#error "notchcore must stay free of Qt"
#endif
