/*
 * Defines the single process-wide snapshot that the header declares extern.
 */
#include "vision/table_snapshot.h"

TableSnapshot g_snapshot;
