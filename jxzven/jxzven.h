// The ten functions the host finds by name in the module's export table, in
// the host's calling convention. Declared once here so the definitions and
// every caller inside the project agree on them.
#ifndef JX_JXZVEN_JXZVEN_H
#define JX_JXZVEN_JXZVEN_H

#include "far/far.h"

extern "C" {
void WINAPI SetStartupInfo(const PluginStartupInfo* Info);
void WINAPI GetPluginInfo(PluginInfo* Info);
HANDLE WINAPI OpenPlugin(int OpenFrom, INT_PTR Item);
HANDLE WINAPI OpenFilePlugin(char* Name, const unsigned char* Data, int DataSize);
void WINAPI GetOpenPluginInfo(HANDLE hPlugin, OpenPluginInfo* Info);
int WINAPI GetFindData(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber, int OpMode);
void WINAPI FreeFindData(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber);
int WINAPI GetFiles(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int Move, char* DestPath,
                    int OpMode);
void WINAPI ClosePlugin(HANDLE hPlugin);
int WINAPI Configure(int ItemNumber);
}

#endif  // JX_JXZVEN_JXZVEN_H
