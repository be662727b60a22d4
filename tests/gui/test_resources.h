/*
 * Defines two distinct numbers as macros, a form resource scripts can also read.
 */
#pragma once
#define IDD_HARNESS_NAME 3001
#define IDD_HARNESS_FLAG 3002
