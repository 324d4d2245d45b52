// Symbol visibility of the core library.
#pragma once
#include <QtCore/qglobal.h>

#if defined(MOLV_CORE_BUILD)
#define MOLV_CORE_EXPORT Q_DECL_EXPORT
#else
#define MOLV_CORE_EXPORT Q_DECL_IMPORT
#endif
