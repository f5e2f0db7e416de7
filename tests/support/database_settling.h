#pragma once

#include "core/database/app_database.h"

namespace quillora::test {

// Waits until nothing the code under test set off still uses `database`. A chain of store
// calls that nobody awaits (a switch flipped in a test, written in the background) outlives
// its test otherwise, and resumes in the next test's event loop after the objects it runs on
// are gone. Call it before a fixture lets go of what such chains use.
void settleDatabase(AppDatabase& database);

}  // namespace quillora::test
