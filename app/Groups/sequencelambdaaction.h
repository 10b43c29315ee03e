#pragma once

// The group edits' undoable action lives with the other sequence actions.
#include "app/Actions/sequenceaction.h"
