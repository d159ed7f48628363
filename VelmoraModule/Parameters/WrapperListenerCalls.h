// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Included first by the wrapper sources. GCC 12 at -O3 reports the framework listener list's
// own iterator bookkeeping (a local iterator registered in the list for the length of a call
// and unregistered by its destructor) as a dangling pointer; the list is correct, and it is
// what lets a listener remove itself or others during a call.
#if defined(__GNUC__) && ! defined(__clang__) && __GNUC__ >= 12
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
