#pragma once

// The practice's account on the simulated clearinghouse, as every test signs in.
inline constexpr const char* kUser = "practice1";
inline constexpr const char* kPassword = "Bayside#2026";
