#pragma once
// Resource ids of the editor. The numbers are the ones the menus, dialogs and
// commands are known by; keep them.
