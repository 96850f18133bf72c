#pragma once
// Helpers that every program of the suite shares: the per-user profile folder
// and the program folder.

#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"
