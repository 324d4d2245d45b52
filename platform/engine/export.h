// Symbol visibility of the engine library.
#pragma once
#include <QtCore/qglobal.h>

#if defined(MOLV_ENGINE_BUILD)
#define MOLV_ENGINE_EXPORT Q_DECL_EXPORT
#else
#define MOLV_ENGINE_EXPORT Q_DECL_IMPORT
#endif
