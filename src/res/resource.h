#pragma once
// Resource ids of the editor. The numbers are the ones the menus, dialogs and
// commands are known by; keep them. This file is read by the resource
// compiler too: plain #defines only.

// Main window resources.
#define IDR_MAINMENU 101          // menu of the main window
#define IDR_ACCELERATORS 101      // accelerator table of the main window
#define IDI_GRIDLARK 102          // program and window icon
#define IDC_TOOLBAR 103           // toolbar control of the main window
#define IDC_STATUSBAR 104         // status bar control of the main window
#define IDB_TOOLBAR 105           // toolbar strip: 24 images of 16 x 16

// Images of bitmap IDB_TOOLBAR, left to right.
#define TBIMG_NEW 0
#define TBIMG_OPEN 1
#define TBIMG_SAVE 2
#define TBIMG_LAYER1 3            // "1" to "6" in grey: 3 to 8
#define TBIMG_OBSTRUCTIONS 9
#define TBIMG_ZONES 10
#define TBIMG_ENTITIES 11
#define TBIMG_LAYER1_ACTIVE 12    // "1" to "6" on red: 12 to 17
#define TBIMG_OBSTRUCTIONS_ACTIVE 18
#define TBIMG_ZONES_ACTIVE 19
#define TBIMG_ENTITIES_ACTIVE 20
#define TBIMG_BRUSH 21            // the tools: brush, fill (a bucket), rectangle
#define TBIMG_FILL 22
#define TBIMG_RECTANGLE 23
#define TBIMG_COUNT 24

// Commands of menu IDR_MAINMENU (and of the accelerators and the toolbar).
#define ID_FILE_NEWMAP 40001
#define ID_FILE_OPENMAP 40002
#define ID_FILE_SAVEMAP 40003
#define ID_FILE_SAVEMAPAS 40004
#define ID_FILE_EXIT 40005
#define ID_FILE_LOADVSP 40065
#define ID_EDIT_VSP 40006
#define ID_EDIT_ZONEPROPERTIES 40007
#define ID_EDIT_ENTITYPROPERTIES 40008
#define ID_EDIT_MAPPROPERTIES 40011
#define ID_EDIT_LAYERPROPERTIES 40012
#define ID_EDIT_ADDLAYER 40013
#define ID_COOLSTUFF_OBSTRUCTIONTHINGIE 40015
#define ID_LAYEREDIT_LAYER1 40020       // Edit Layer 1 to 6: 40020 to 40025
#define ID_LAYEREDIT_LAYER2 40021
#define ID_LAYEREDIT_LAYER3 40022
#define ID_LAYEREDIT_LAYER4 40023
#define ID_LAYEREDIT_LAYER5 40024
#define ID_LAYEREDIT_LAYER6 40025
#define ID_LAYEREDIT_OBSTRUCTIONS 40026
#define ID_LAYEREDIT_ZONES 40027
#define ID_LAYEREDIT_ENTITIES 40028
#define ID_VIEW_ZOOM1 40029             // Zoom 1x to 4x: 40029 to 40032
#define ID_VIEW_ZOOM2 40030
#define ID_VIEW_ZOOM3 40031
#define ID_VIEW_ZOOM4 40032
#define ID_LAYERVIEW_LAYER1 40033       // Show Layer 1 to 6: 40033 to 40038
#define ID_LAYERVIEW_LAYER2 40034
#define ID_LAYERVIEW_LAYER3 40035
#define ID_LAYERVIEW_LAYER4 40036
#define ID_LAYERVIEW_LAYER5 40037
#define ID_LAYERVIEW_LAYER6 40038
#define ID_LAYERVIEW_OBSTRUCTIONS 40039
#define ID_LAYERVIEW_ZONES 40040
#define ID_LAYERVIEW_ENTITIES 40041
#define ID_EDIT_OPTIONS 40042
#define ID_COOLSTUFF_CHREDITOR 40059
#define ID_EDIT_UNDO 40090
#define ID_EDIT_REDO 40091
// Tools menu (radio items; keys B, G, R), Edit > Replace Tiles..., and
// View > Grid and Highlight Active Layer.
#define ID_TOOLS_BRUSH 40401
#define ID_TOOLS_FILL 40402
#define ID_TOOLS_RECTANGLE 40403
#define ID_EDIT_REPLACETILES 40404
#define ID_VIEW_GRID 40405
#define ID_VIEW_HIGHLIGHTLAYER 40406
// File menu: the recent maps "&1" (newest) to "&8", above Exit.
#define ID_FILE_RECENT1 40201
#define ID_FILE_RECENT8 40208
#define ID_FILE_IMPORTTILED 40221
#define ID_FILE_EXPORTTILED 40222
#define ID_HELP_ABOUT 40223
#define ID_HELP_KEYS 40224

// Dialog template "NEWMAPDLG" (create a new map).
#define IDC_NEWMAP_CREATEVSP 1035       // radio: new blank tileset
#define IDC_NEWMAP_LOADVSP 1037         // radio: load a tileset file
#define IDC_NEWMAP_TILEWIDTH 1043
#define IDC_NEWMAP_TILEHEIGHT 1045
#define IDC_NEWMAP_MAPWIDTH 1046
#define IDC_NEWMAP_MAPHEIGHT 1047
#define IDC_NEWMAP_VSPFILENAME 1048

// Dialog template "KEYSDLG" (Help > Keys and Mouse).
#define IDC_KEYS_LIST 1111             // list view: where, input, what it does

// Dialog template "REPLACETILESDLG" (Edit > Replace Tiles...).
#define IDC_REPLACE_FROM 1101           // the tile to find
#define IDC_REPLACE_TO 1102             // the tile that replaces it
#define IDC_REPLACE_ACTIVELAYER 1103    // radio: the layer being edited
#define IDC_REPLACE_ALLLAYERS 1104      // radio: every layer

// Dialog template "CONFIGDLG" (options).
#define IDC_CONFIG_SAVEV2VSP 1052       // check box: save old-style tilesets

// The pixel editor: template "PixEdDlg", the tile editor's menu 108.
#define IDR_TILEEDMENU 108
#define IDC_PIXED_BRIGHTNESS 1006       // vertical scroll bars
#define IDC_PIXED_ALPHA 1007
#define IDC_PIXED_BRIGHTNESSLABEL 1008  // slider values
#define IDC_PIXED_ALPHALABEL 1009
#define IDC_PIXED_READOUT 1050          // the two colours
#define IDC_PIXED_PREVIOUS 1051         // "<"
#define IDC_PIXED_NEXT 1052             // ">"
#define IDC_PIXED_COLORSBOX 1053        // group boxes "Colors" and "Preview:"
#define IDC_PIXED_PREVIEWBOX 1054
#define IDC_PIXED_FRAME 1055            // "Frame i of n" in the sprite editor
#define ID_PIXED_EXIT 40014
#define ID_PIXED_ROTATE 40015
#define ID_PIXED_NOISE 40016
#define ID_PIXED_FLIP 40017
#define ID_PIXED_MIRROR 40018
#define ID_TILEED_UPDATETILE 40019
#define ID_PIXED_CLEAR 40020
#define ID_PIXED_UNDO 40021
#define ID_PIXED_REDO 40022
#define ID_TILEED_UPDATEANDEXIT 40095

// The sprite editor's menu 121 (with the pixel editor's Edit and Effects).
#define IDR_CHREDMENU 121
#define ID_CHRED_EXIT 40005
#define ID_CHRED_SAVEAS 40048
#define ID_CHRED_SAVE 40066
#define ID_CHRED_OPEN 40067
#define ID_CHRED_NEW 40068
#define ID_CHRED_PROPERTIES 40069
#define ID_CHRED_IMPORT 40070

// Dialog template "CHRpropdlg" (sprite properties).
#define IDC_CHRPROP_WIDTH 1059
#define IDC_CHRPROP_HEIGHT 1060
#define IDC_CHRPROP_X 1061
#define IDC_CHRPROP_Y 1062
#define IDC_CHRPROP_DESCRIPTION 1063

// Dialog template "ImportCHRDlg" (sprite frames from a PNG sheet).
#define IDC_IMPORTCHR_BROWSE 1007
#define IDC_IMPORTCHR_FILENAME 1057
#define IDC_IMPORTCHR_APPEND 1058
#define IDC_IMPORTCHR_WIDTH 1084
#define IDC_IMPORTCHR_HEIGHT 1085
#define IDC_IMPORTCHR_COUNT 1086
#define IDC_IMPORTCHR_PERROW 1087
#define IDC_IMPORTCHR_PADDING 1089

// Dialog template "MapDlg" (map properties).
#define IDC_MAP_MUSIC 40045
#define IDC_MAP_RENDERSTRING 40046
#define IDC_MAP_VSP 40047
#define IDC_MAP_WIDTH 40048
#define IDC_MAP_HEIGHT 40049
#define IDC_MAP_RESIZE 40050            // button: apply the size at once

// Dialog template "LayerDlg" (layer properties).
#define IDC_LAYER_LABEL 40057           // "Layer %i"
#define IDC_LAYER_HLINE 40103           // never filled or read
#define IDC_LAYER_OPAQUE 40104          // radio: transparency 0
#define IDC_LAYER_NORMAL 40105          // radio: transparency 1
#define IDC_LAYER_ADDITIVE 40106        // radio: transparency 3
#define IDC_LAYER_SUBTRACTIVE 40107     // radio: transparency 4
#define IDC_LAYER_MULTX 40109
#define IDC_LAYER_DIVX 40111
#define IDC_LAYER_MULTY 40113
#define IDC_LAYER_DIVY 40115
#define IDC_LAYER_PREVIOUS 41001        // "<"
#define IDC_LAYER_NEXT 41002            // ">"

// Dialog template "ZONEDLG" (zone properties).
#define IDC_ZONE_NAME 1071
#define IDC_ZONE_SCRIPT 1072
#define IDC_ZONE_DELAY 1073
#define IDC_ZONE_LABEL 1074             // "Zone: %d"
#define IDC_ZONE_DESCRIPTION 40051
#define IDC_ZONE_CHANCE 40053
#define IDC_ZONE_ENTITYSCRIPT 40055
#define IDC_ZONE_ADJACENT 40056         // check box: adjacent activation
#define IDC_ZONE_APPLY 41000
#define IDC_ZONE_PREVIOUS 41001         // "<"
#define IDC_ZONE_NEXT 41002             // ">"

// Dialog template "ObstructionThingieDlg" (bulk obstruction).
#define IDC_OBST_OBSTRUCT 1011          // radio
#define IDC_OBST_UNOBSTRUCT 1012        // radio
#define IDC_OBST_LOW 1013
#define IDC_OBST_HIGH 1014
#define IDC_OBST_BETWEEN 1032           // radio
#define IDC_OBST_EXCEPT 1033            // radio
#define IDC_OBST_LAYER1 1035            // radios Layer 1 to 6: 1035 to 1040
#define IDC_OBST_LAYER2 1036
#define IDC_OBST_LAYER3 1037
#define IDC_OBST_LAYER4 1038
#define IDC_OBST_LAYER5 1039
#define IDC_OBST_LAYER6 1040
#define IDC_OBST_ALLLAYERS 1042         // radio: all layers, with a warning
// Dialog template "EntDlg" (entity properties).
#define IDC_ENT_NAME 40065
#define IDC_ENT_X 40066
#define IDC_ENT_Y 40067
#define IDC_ENT_SPEED 40069
#define IDC_ENT_STEPS_LABEL 40059       // the six labels a movement pattern retitles
#define IDC_ENT_STEPS 40071
#define IDC_ENT_DELAY_LABEL 40060
#define IDC_ENT_DELAY 40054
#define IDC_ENT_SPRITE 40068
#define IDC_ENT_ACTIVATIONSCRIPT 40052
#define IDC_ENT_MOVEMENTSCRIPT 40070
#define IDC_ENT_X1_LABEL 40061
#define IDC_ENT_X1 40072
#define IDC_ENT_Y1_LABEL 40062
#define IDC_ENT_Y1 40073
#define IDC_ENT_X2_LABEL 40063
#define IDC_ENT_X2 40074
#define IDC_ENT_Y2_LABEL 40064
#define IDC_ENT_Y2 40075
#define IDC_ENT_WANDERZONE 1065
#define IDC_ENT_CHASETARGET 1066
#define IDC_ENT_CHASEDISTANCE 1067
#define IDC_ENT_STOPPED 40076           // movement pattern radio buttons
#define IDC_ENT_WANDER 40077
#define IDC_ENT_WANDERZONE_MOVE 40078
#define IDC_ENT_WANDERRECT 40079
#define IDC_ENT_SCRIPTED 40080
#define IDC_ENT_CHASING 1068
#define IDC_ENT_OBSTRUCTSENTITIES 40081
#define IDC_ENT_OBSTRUCTEDBYMAP 40082
#define IDC_ENT_OBSTRUCTEDBYENTITIES 1064
#define IDC_ENT_ACTIVATEDBYPLAYER 1070  // activation method radio buttons
#define IDC_ENT_ACTIVATEDADJACENT 1037
#define IDC_ENT_INDEX 40057             // "Entity %i"
#define IDC_ENT_PREVIOUS 41001
#define IDC_ENT_NEXT 41002
#define IDC_ENT_APPLY 41000
#define IDC_ENT_DELETE 41003

// The tileset window: dialog template "TileSelDlg" with menu IDR_TILESELMENU,
// and the tile context menu IDR_TILESELCONTEXT (its first submenu).
#define IDR_TILESELCONTEXT 107
#define IDR_TILESELMENU 118
#define ID_VSP_SAVEAS 40048
#define ID_VSP_IMPORT 40050
#define ID_VSP_ANIMATIONDATA 40051
#define ID_VSP_RESIZE 40052
#define ID_VSP_SAVE 40053
#define ID_VSP_CONVERT32 40054
#define ID_TILESEL_INSERT 40108
#define ID_TILESEL_DELETE 40110
#define ID_TILESEL_COPY 40112
#define ID_TILESEL_PASTE 40114
#define ID_TILESEL_PASTEKEYED 40116
#define ID_TILESEL_INSERTPASTE 40117
#define ID_TILESEL_EDIT 40118

// Dialog template "IMPORTIMAGEDLG" (tiles from a PNG sheet).
#define IDC_IMPORT_BROWSE 1007
#define IDC_IMPORT_TILEWIDTH 1053
#define IDC_IMPORT_TILEHEIGHT 1055
#define IDC_IMPORT_PADDING 1056
#define IDC_IMPORT_FILENAME 1057
#define IDC_IMPORT_APPEND 1058

// Dialog template "VSPANIMDLG" (animation strands).
#define IDC_VSPANIM_PREVIOUS 1007
#define IDC_VSPANIM_FORWARD 1035
#define IDC_VSPANIM_BACKANDFORTH 1038
#define IDC_VSPANIM_RANDOM 1042
#define IDC_VSPANIM_DELAY 1073
#define IDC_VSPANIM_FIRST 1075
#define IDC_VSPANIM_LAST 1076
#define IDC_VSPANIM_NEXT 1081
#define IDC_VSPANIM_LABEL 1082
#define IDC_VSPANIM_BACKWARDS 1083
#define IDC_VSPANIM_PREVIEW 1084       // owner-drawn: the strand played

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
