// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The engine's calling convention.

/// The engine's calling convention: stdcall on 32-bit x86 Windows, the
/// platform's only convention elsewhere. Every engine function and every
/// callback handed to the engine or to the window system is declared with it.
#if defined(_WIN32) && defined(__i386__)
#define SELVANE_STDCALL __stdcall
#else
#define SELVANE_STDCALL
#endif
