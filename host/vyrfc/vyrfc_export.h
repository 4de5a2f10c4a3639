/*
 * Exports marked symbols when VYRFC_BUILDING is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(VYRFC_BUILDING)
#define VYRFC_EXPORT Q_DECL_EXPORT
#else
#define VYRFC_EXPORT Q_DECL_IMPORT
#endif
