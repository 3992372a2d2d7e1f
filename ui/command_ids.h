#pragma once

// The program's own commands, handled by the list view.
constexpr unsigned ID_ORDER_DELETE_DONE = 32775;
constexpr unsigned ID_ORDER_NEW = 32779;
constexpr unsigned ID_ORDER_STATUS = 32783;
constexpr unsigned ID_ORDER_SHOW = 32786;
