// Symbol visibility of the UI library.
#pragma once
#include <QtCore/qglobal.h>

#if defined(MOLV_UI_BUILD)
#define MOLV_UI_EXPORT Q_DECL_EXPORT
#else
#define MOLV_UI_EXPORT Q_DECL_IMPORT
#endif
