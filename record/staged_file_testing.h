// SPDX-License-Identifier: MIT
// Test seam of StagedFile: the random part of its temporary names, made predictable so a
// test can plant something at the name it will try.
#pragma once

#include <string>

// next gives the part between the target's name and ".part" for each try; nullptr
// restores the random names.
void SetStagedFileNamesForTest(std::string (*next)());
