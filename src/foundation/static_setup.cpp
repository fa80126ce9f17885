#include "foundation/static_setup.h"

#include "foundation/conversion_settings.h"
#include "foundation/process_buffers.h"

namespace tabrix {

void StaticSetUp(ItemList<SourceTable>::ReleaseFunction releaseSourceTable) {
    settings.typeList.Init(DeleteItem<ColumnInfo>);
    FormatBuffer();
    FormatBuffer2();
    settings.recentExports.Resize(15);
    settings.recentExports.count = 0;
    settings.recentExports.growBy = 0;
    settings.recentExports.mruMode = 0;
    settings.recentSources.Resize(15);
    settings.recentSources.count = 0;
    settings.recentSources.growBy = 0;
    settings.recentSources.mruMode = 0;
    settings.filterList.Init(DeleteItem<FilterPair>);
    settings.columnNames.Init(DeleteItem<TextBuffer>);
    settings.sourceFileList.Init(DeleteItem<TextBuffer>);
    settings.columnNewNames.Init(DeleteItem<TextBuffer>);
    settings.sourceTables.Init(releaseSourceTable);
}

void FreeRecentTexts(ItemArray<TextBuffer*>& list) {
    for (std::uint32_t i = 0; i < list.count; ++i)
        delete list[i];
    list.count = 0;
}

void StaticTearDown() {
    settings.sourceTables.Destroy(false);
    settings.columnNewNames.Destroy(false);
    settings.sourceFileList.Destroy(false);
    settings.columnNames.Destroy(false);
    settings.filterList.Destroy(false);
    FreeRecentTexts(settings.recentSources);
    FreeRecentTexts(settings.recentExports);
    settings.typeList.Destroy(false);
}

}  // namespace tabrix
