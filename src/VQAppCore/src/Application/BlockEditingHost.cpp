/*
 * Keeps one process-wide pointer to the block editing host, which is not owned.
 */
#include "VQAppCore/BlockEditingHost.h"

namespace {
IBlockEditingHost* currentHost = nullptr;
}

IBlockEditingHost* GetBlockEditingHost()
{
    return currentHost;
}

void SetBlockEditingHost(IBlockEditingHost* host)
{
    currentHost = host;
}
