/*
 * Exports marked symbols when VYRMAVSSCRIPT_BUILDING is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(VYRMAVSSCRIPT_BUILDING)
#define VYRMAVSSCRIPT_EXPORT Q_DECL_EXPORT
#else
#define VYRMAVSSCRIPT_EXPORT Q_DECL_IMPORT
#endif
