/*
 * Marks symbols for export while VYREFFECTDATA_BUILDING is defined, for import otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(VYREFFECTDATA_BUILDING)
#define VYREFFECTDATA_EXPORT Q_DECL_EXPORT
#else
#define VYREFFECTDATA_EXPORT Q_DECL_IMPORT
#endif
