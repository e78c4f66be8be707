#pragma once

/// Which program the shared engines serve. Each program's `main` sets it once before anything
/// else; engines whose behaviour differs on the handheld read it.
enum class BuildVariant { Desktop, Handheld };

void SetBuildVariant(BuildVariant variant);
/// Desktop until a program sets it.
BuildVariant GetBuildVariant();
