#pragma once

class TpDataModuleTolvex;

// After records were deleted: the exam's records numbered 1, 2, 3... in the
// dataset's order, each row edited and posted (the changes stay pending for
// Save). A database error is logged and stops it; false then.
bool RenumeraRegistros(TpDataModuleTolvex& dm);
