#pragma once

// Resource numbers of the program.
constexpr unsigned IDR_MAINFRAME = 128;
constexpr int IDD_ABOUTBOX = 100;
