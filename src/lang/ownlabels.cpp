/*
 * Maps message keys to their texts in Simplified Chinese, English and Traditional Chinese, all
 * held in one compiled-in table. OwnLabel finds a row by comparing the requested key with each
 * row's key in turn, then picks the column that matches the language number. OwnLabelCount and
 * OwnLabelKey walk the same table in its own row order. Nothing is loaded, cached or built at run
 * time, so no call needs another first, and any thread may read the table. Placeholders such as %1
 * stay in the returned text for the caller to fill.
 */
#include "ownlabels.h"

#include <cstring>
#include <iterator>

namespace quorlin {
namespace {

// One row of the table: a key and its three translations. Every pointer refers to a string literal
// with static storage, so the keys and texts stay valid for the whole run.
struct OwnEntry {
    // Compared byte for byte with strcmp. Find stops at the first row whose key is equal, so a
    // second row with the same key would never be returned.
    const char* key;
    // Returned by OwnLabel for language 0 only.
    const char16_t* zh;
    // Returned for language 1 and for every other number except 0 and 2, negative numbers
    // included. A caller with an unexpected language number therefore still gets readable text.
    const char16_t* en;
    // Returned for language 2. Like the other two columns, it is a char16_t literal, so it is
    // already UTF-16 and needs no code page conversion.
    const char16_t* hant;
};

// One entry per line, sorted by key.
constexpr OwnEntry kOwnLabels[] = {
    {"cli.badValue", u"%1 必须在 %2 到 %3 之间：%4", u"%1 must be %2 to %3: %4",
     u"%1 必須在 %2 到 %3 之間：%4"},
    {"cli.cannotRead", u"无法读取：%1", u"cannot read: %1", u"無法讀取：%1"},
    {"cli.edited", u"已修改 %1", u"Edited %1", u"已修改 %1"},
    {"cli.noArea", u"没有区域 %1（共 %2 个）", u"there is no area %1 (the page has %2)",
     u"沒有區域 %1（共 %2 個）"},
    {"cli.noGroup", u"没有屏组 %1（共 %2 个）", u"there is no group %1 (the project has %2)",
     u"沒有屏組 %1（共 %2 個）"},
    {"cli.noItem", u"没有节目 %1（共 %2 个）", u"there is no item %1 (the area has %2)",
     u"沒有節目 %1（共 %2 個）"},
    {"cli.noPage", u"没有显示页 %1（共 %2 个）", u"there is no page %1 (the group has %2)",
     u"沒有顯示頁 %1（共 %2 個）"},
    {"cli.notPicture", u"该节目不是图片", u"the item is not a picture item", u"該節目不是圖片"},
    {"cli.notPictureFile", u"不是 BMP、JPEG、PNG 或 GIF 图片：%1",
     u"not a BMP, JPEG, PNG or GIF picture: %1", u"不是 BMP、JPEG、PNG 或 GIF 圖片：%1"},
    {"cli.notRtf", u"不是 RTF 文件：%1", u"not an RTF file: %1", u"不是 RTF 檔案：%1"},
    {"cli.notText", u"该节目不是文本", u"the item is not a text item", u"該節目不是文字"},
    {"cli.nothingToEdit",
     u"没有要修改的内容（--text、--rtf、--picture、--effect、--speed、--stay）",
     u"nothing to change (--text, --rtf, --picture, --effect, --speed, --stay)",
     u"沒有要修改的內容（--text、--rtf、--picture、--effect、--speed、--stay）"},
    {"cli.textAndRtf", u"--text 与 --rtf 只能给一个", u"--text and --rtf exclude each other",
     u"--text 與 --rtf 只能給一個"},
    {"comm.answerLength", u"应答 %1 字节，应为 %2 字节", u"answer %1 bytes, %2 expected",
     u"應答 %1 位元組，應為 %2 位元組"},
    {"comm.answerOneByte", u"应答 1 字节，应为 %1 字节", u"answer 1 byte, %1 expected",
     u"應答 1 位元組，應為 %1 位元組"},
    {"comm.atFrame", u"%1（第 %2 帧）", u"%1 (frame %2)", u"%1（第 %2 幀）"},
    {"comm.bindFailed", u"本地端口 %1 无法绑定（可能被其他程序占用）",
     u"local port %1 cannot be bound (another program may hold it)",
     u"本地埠 %1 無法綁定（可能被其他程式佔用）"},
    {"comm.cancelled", u"已取消", u"cancelled", u"已取消"},
    {"comm.lineWithReason", u"%1：%2", u"%1: %2", u"%1：%2"},
    {"comm.noAnswer", u"%1 在 %2 毫秒内无应答", u"no answer from %1 within %2 ms",
     u"%1 在 %2 毫秒內無應答"},
    // The Chinese wording is the one the label tables give: number, "页", "发送失败".
    {"comm.pictureFailed", u"%1页发送失败", u"picture %1 failed", u"%1頁發送失敗"},
    {"comm.portFailed", u"串口 %1 无法打开", u"port %1 cannot be opened", u"串列埠 %1 無法開啟"},
    {"comm.portVanished", u"串口 %1 已断开", u"port %1 vanished", u"串列埠 %1 已斷開"},
    {"comm.sendFailed", u"发送到 %1 失败", u"sending to %1 failed", u"傳送到 %1 失敗"},
    {"comm.usbWrite", u"导出文件无法写入", u"the export file could not be written",
     u"匯出檔案無法寫入"},
    {"comm.wrongAnswer", u"%1 应答错误", u"wrong answer from %1", u"%1 應答錯誤"},
    {"control.threshold", u"颜色阈值设置（0-254)( 建议值：32-64)", u"Colour threshold (0-254) (suggested: 32-64)", u"顏色閾值設置（0-254)( 建議值：32-64)"},
    {"edit.badIp", u"IP 地址无效：%1", u"not an IP address: %1", u"IP 位址無效：%1"},
    {"edit.badPort", u"端口必须在 0 到 65535 之间：%1", u"the port must be 0 to 65535: %1", u"埠必須在 0 到 65535 之間：%1"},
    {"guard.animationCut", u"%1 / %2 / %3 / %4：动画最多使用前 %5 帧：解码更多会耗时过长。", u"%1 / %2 / %3 / %4: at most the first %5 frames of the animation are used: decoding more would take too long.", u"%1 / %2 / %3 / %4：動畫最多使用前 %5 幀：解碼更多會耗時過長。"},
    {"guard.cardRange", u"卡参数未写入：%1 超出控制器接受的范围；未发送任何内容。", u"The card parameters were not written: %1 outside what the controller takes; nothing was sent.", u"卡參數未寫入：%1 超出控制器接受的範圍；未發送任何內容。"},
    {"guard.changedOnDisk", u"“%1”在读取之后已在磁盘上被修改。", u"\"%1\" changed on disk since it was read.", u"「%1」在讀取之後已在磁碟上被修改。"},
    {"guard.framesCut", u"%1 / %2 / %3 / %4：只使用前 %5 幅子页（共 %6 幅）：按 %7 x %8 绘制更多会耗时过长。", u"%1 / %2 / %3 / %4: only the first %5 of %6 sub-pages are used: drawing more at %7 x %8 would take too long.", u"%1 / %2 / %3 / %4：只使用前 %5 幅子頁（共 %6 幅）：按 %7 x %8 繪製更多會耗時過長。"},
    {"guard.notRegularFile", u"“%1”不是不超过 %2 MB 的普通文件，未打开。", u"\"%1\" is not a regular file of at most %2 MB; it was not opened.", u"「%1」不是不超過 %2 MB 的一般檔案，未開啟。"},
    {"guard.notWritten", u"未写入任何内容。", u"Nothing was written.", u"未寫入任何內容。"},
    {"guard.overwrite", u"仍然覆盖吗？", u"Overwrite it anyway?", u"仍然覆蓋嗎？"},
    {"guard.passwordLength", u"密码超过 %1 个字符，未作修改。", u"The password is longer than %1 characters; nothing was changed.", u"密碼超過 %1 個字元，未作修改。"},
    {"guard.sendTooLarge", u"屏组“%1”需要绘制 %2 M 像素，超过一次发送的上限（%3 M）。未发送任何内容。", u"Group \"%1\" needs %2 M pixels drawn, more than one send draws (%3 M). Nothing was sent.", u"屏組「%1」需要繪製 %2 M 像素，超過一次發送的上限（%3 M）。未發送任何內容。"},
    {"guard.tooManyPictures", u"屏组“%1”的节目需要 %2 幅图片，图片编号最多 %3 幅。未发送任何内容。", u"The programme of group \"%1\" needs %2 pictures; the picture numbers carry at most %3. Nothing was sent.", u"屏組「%1」的節目需要 %2 幅圖片，圖片編號最多 %3 幅。未發送任何內容。"},
    {"guard.wouldLose", u"“%1”含有本程序未保留的内容，写入将丢失：\n%2", u"\"%1\" holds what this program did not keep; writing it would lose:\n%2", u"「%1」含有本程式未保留的內容，寫入將遺失：\n%2"},
    {"job.busy", u"另一项控制器操作正在进行，请等它结束或取消后再试。", u"Another controller job is running; wait for it to end or cancel it first.", u"另一項控制器操作正在進行，請等它結束或取消後再試。"},
    {"job.cancel", u"取消", u"Cancel", u"取消"},
    {"job.left", u"，约剩 %1 秒", u", about %1 s left", u"，約剩 %1 秒"},
    {"job.leftShort", u"，剩 %1 秒", u", %1 s left", u"，剩 %1 秒"},
    {"job.picture", u"图片 %1 / %2，已发送 %3 字节", u"picture %1 of %2, %3 bytes sent", u"圖片 %1 / %2，已發送 %3 位元組"},
    {"job.pictureShort", u"图片 %1/%2", u"picture %1/%2", u"圖片 %1/%2"},
    {"job.screenGone", u"%1 已被删除，结果未保存。", u"%1 was deleted meanwhile; the result was not stored.", u"%1 已被刪除，結果未儲存。"},
    {"panel.gamma", u"伽马值：", u"Gamma:", u"伽馬值："},
    {"picture.allSupported", u"所有支持的文件", u"All supported files", u"所有支援的檔案"},
    {"play.building", u"正在生成预览……", u"Preparing the playback...", u"正在產生預覽……"},
    {"play.incomplete", u"节目不完整：缺少 %1 处",
     u"The programme is incomplete: %1 part(s) missing", u"節目不完整：缺少 %1 處"},
    {"play.menu", u"播放节目", u"Play programme", u"播放節目"},
    {"play.nothing", u"没有可播放的节目", u"Nothing to play", u"沒有可播放的節目"},
    {"play.pause", u"暂停", u"Pause", u"暫停"},
    {"play.play", u"播放", u"Play", u"播放"},
    {"play.restart", u"重播", u"Restart", u"重播"},
    {"play.resume", u"继续", u"Resume", u"繼續"},
    {"play.step", u"单步", u"Step", u"單步"},
    {"play.stop", u"停止", u"Stop", u"停止"},
    {"play.wholeScreen", u"整屏节目", u"Whole programme", u"整屏節目"},
    {"read.areas", u"区域", u"areas", u"區域"},
    {"read.beyondCapacity", u"%1：超出上限 %4 的 %2 个%3已略去。",
     u"%1: %2 %3 beyond the %4 allowed were left out.", u"%1：超出上限 %4 的 %2 個%3已略去。"},
    {"read.beyondCount", u"%1：超出记录数 %4 的 %2 个%3已略去。",
     u"%1: %2 %3 beyond the stored count of %4 were left out.",
     u"%1：超出記錄數 %4 的 %2 個%3已略去。"},
    {"read.cannotOpen", u"无法打开“%1”：%2", u"Cannot open \"%1\": %2", u"無法開啟「%1」：%2"},
    {"read.cannotWrite", u"无法写入“%1”：%2", u"Cannot write \"%1\": %2", u"無法寫入「%1」：%2"},
    {"read.clamped", u"%1 个数值超出程序可处理的范围，已改为最接近的界限（%2）。",
     u"%1 values outside the range the program handles were brought to the nearest limit (%2).",
     u"%1 個數值超出程式可處理的範圍，已改為最接近的界限（%2）。"},
    {"read.clockFields", u"时钟", u"clock fields", u"時鐘"},
    {"read.countLowered", u"%1：记录数 %2（%3）已降为实有的 %4。",
     u"%1: the stored count of %2 %3 was lowered to the %4 present.",
     u"%1：記錄數 %2（%3）已降為實有的 %4。"},
    {"read.dateTime", u"%2 的日期时间“%1”无法读取，已保留默认值。",
     u"The date and time \"%1\" of %2 cannot be read; it was left at its default.",
     u"%2 的日期時間「%1」無法讀取，已保留預設值。"},
    {"read.empty", u"文件为空。", u"The file is empty.", u"檔案為空。"},
    {"read.extraCards", u"超出库容量 %2 的 %1 个显示类型已略去。",
     u"%1 card types beyond the %2 the library holds were left out.",
     u"超出庫容量 %2 的 %1 個顯示類型已略去。"},
    {"read.extraGroups", u"超出上限 %2 的 %1 个屏组已略去。",
     u"%1 groups beyond the %2 a project holds were left out.",
     u"超出上限 %2 的 %1 個屏組已略去。"},
    {"read.inArea", u"区域“%1”", u"Area \"%1\"", u"區域「%1」"},
    {"read.inGroup", u"屏组“%1”", u"Group \"%1\"", u"屏組「%1」"},
    {"read.inItem", u"节目“%1”", u"Item \"%1\"", u"節目「%1」"},
    {"read.inPage", u"页面“%1”", u"Page \"%1\"", u"頁面「%1」"},
    {"read.int32", u"%2 的数值“%1”超出 32 位整数范围。",
     u"the value \"%1\" of %2 does not fit a 32-bit integer.",
     u"%2 的數值「%1」超出 32 位元整數範圍。"},
    {"read.items", u"节目", u"items", u"節目"},
    {"read.noSplitLines", u"%1：%2 个区域缺少分割线，已略去。",
     u"%1: %2 areas lacked their split lines and were left out.",
     u"%1：%2 個區域缺少分割線，已略去。"},
    {"read.notReadable", u"“%1”不是可读取的工程文件。%2", u"\"%1\" is not a readable project. %2",
     u"「%1」不是可讀取的工程檔案。%2"},
    {"read.notRegular", u"“%1”不是工程文件：只读取不超过 %2 MB 的普通文件。",
     u"\"%1\" is not a project file: only regular files of up to %2 MB are read.",
     u"「%1」不是工程檔案：只讀取不超過 %2 MB 的一般檔案。"},
    {"read.pages", u"页面", u"pages", u"頁面"},
    {"read.position", u"第 %1 行第 %2 列：%3", u"Line %1, column %2: %3", u"第 %1 行第 %2 欄：%3"},
    {"read.screens", u"显示屏", u"screens", u"顯示屏"},
    {"read.splitLines", u"分割线", u"split lines", u"分割線"},
    {"save.tooLarge", u"“%1”没有保存：工程文件将有 %2 MB，超过可读取的 %3 MB。",
     u"\"%1\" was not saved: the project file would be %2 MB, more than the %3 MB a project "
     u"may be.",
     u"「%1」沒有儲存：工程檔案將有 %2 MB，超過可讀取的 %3 MB。"},
    {"table.busy", u"正在用 LibreOffice 转换表格……", u"Converting the workbook with LibreOffice…",
     u"正在用 LibreOffice 轉換表格……"},
    {"table.cancelled", u"表格转换已取消，LibreOffice 已结束；节目未改变：%1",
     u"The table conversion was cancelled and LibreOffice ended; the item is unchanged: %1",
     u"表格轉換已取消，LibreOffice 已結束；節目未改變：%1"},
    {"table.columnsLeftOut", u"第 %1–%2 列", u"columns %1–%2", u"第 %1–%2 欄"},
    {"table.empty", u"表格的第一个工作表是空的：%1",
     u"The first sheet of the workbook is empty: %1", u"表格的第一個工作表是空的：%1"},
    {"table.fileMissing", u"找不到表格文件：%1", u"The workbook does not exist: %1",
     u"找不到表格檔案：%1"},
    {"table.noEditor", u"没有能打开表格的程序：%1。请安装 Debian 软件包 libreoffice-calc。",
     u"No spreadsheet application opened %1. Install the Debian package libreoffice-calc.",
     u"沒有能開啟表格的程式：%1。請安裝 Debian 套件 libreoffice-calc。"},
    {"table.officeMissing",
     u"找不到 LibreOffice（soffice）。请安装 Debian 软件包 libreoffice-calc-nogui（编辑表格需要 "
     u"libreoffice-calc）。",
     u"LibreOffice (soffice) was not found. Install the Debian package libreoffice-calc-nogui "
     u"(libreoffice-calc to edit tables).",
     u"找不到 LibreOffice（soffice）。請安裝 Debian 套件 libreoffice-calc-nogui（編輯表格需要 "
     u"libreoffice-calc）。"},
    {"table.pictureAndTable", u"--picture 和 --table 只能选一个",
     u"--picture and --table exclude each other", u"--picture 和 --table 只能選一個"},
    {"table.rowsLeftOut", u"第 %1–%2 行", u"rows %1–%2", u"第 %1–%2 列"},
    {"table.templateFailed", u"无法在项目文件夹中写入新表格：%1",
     u"The new table could not be written in the project folder: %1",
     u"無法在專案資料夾中寫入新表格：%1"},
    {"table.timedOut", u"LibreOffice 在 %1 秒内没有完成表格转换，转换已停止。",
     u"LibreOffice did not finish converting the workbook within %1 seconds; the conversion was "
     u"stopped.",
     u"LibreOffice 在 %1 秒內沒有完成表格轉換，轉換已停止。"},
    {"table.tooLarge", u"表格文件太大（超过 %1 MB）：%2",
     u"The workbook is too large (over %1 MB): %2", u"表格檔案太大（超過 %1 MB）：%2"},
    {"table.truncated", u"表格太大，只画出左上部分；未画出：%1。",
     u"The table is too large; only its top-left part is drawn. Left out: %1.",
     u"表格太大，只畫出左上部分；未畫出：%1。"},
    {"table.unreadable", u"无法读取表格文件：%1", u"The workbook cannot be read: %1",
     u"無法讀取表格檔案：%1"},
    {"tip.CheckListBoxGif", u"发送的帧及其帧时间（毫秒）", u"The frames sent and their frame times (milliseconds)", u"發送的幀及其幀時間（毫秒）"},
    {"tip.TxtPicShowTime", u"效果之后停留的秒数", u"Seconds the item stays after its effect", u"效果之後停留的秒數"},
    {"tip.cmdParamShow", u"控制卡参数，包括显示屏的宽度和高度", u"Card settings, among them the screen's width and height", u"控制卡參數，包括顯示屏的寬度和高度"},
    {"tip.cmdUSBSave", u"把当前显示屏的节目写到U盘", u"Write the current screen's programme to a USB stick", u"把當前顯示屏的節目寫到U盤"},
    {"tip.cmdchangeFramesTime", u"把所有帧的帧时间改为输入的毫秒数", u"Set every frame's time to the milliseconds typed", u"把所有幀的幀時間改為輸入的毫秒數"},
    {"tip.scmdAddGroup", u"添加一个屏组", u"Add a screen group", u"添加一個屏組"},
    {"tip.scmdAddPage", u"给当前屏组添加一个显示页", u"Add a page to the current group", u"給當前屏組添加一個顯示頁"},
    {"tip.scmdAddScr", u"给当前屏组添加一个显示屏", u"Add a screen to the current group", u"給當前屏組添加一個顯示屏"},
    {"tip.scmdCheckTime", u"把电脑时间校准到显示屏", u"Set the screen's clock to this PC's time", u"把電腦時間校準到顯示屏"},
    {"tip.scmdClockField", u"在当前区域添加时钟", u"Add a clock to the current area", u"在當前區域添加時鐘"},
    {"tip.scmdCloseScr", u"关闭显示屏", u"Switch the screen off", u"關閉顯示屏"},
    {"tip.scmdDel", u"删除所选内容", u"Delete the selection", u"刪除所選內容"},
    {"tip.scmdImgPage", u"在当前区域添加图片或动画", u"Add a picture or animation to the current area", u"在當前區域添加圖片或動畫"},
    {"tip.scmdOpenScr", u"打开显示屏", u"Switch the screen on", u"打開顯示屏"},
    {"tip.scmdSendScr", u"把节目发送到当前显示屏", u"Send the programme to the current screen", u"把節目發送到當前顯示屏"},
    {"tip.scmdTxtPage", u"在当前区域添加文本", u"Add a text to the current area", u"在當前區域添加文本"},
    {"tip.txtGroupheight", u"屏组高度（点）；各显示屏的尺寸在“高级设置”里", u"Group height in dots; each screen's size is under \"More\"", u"屏組高度（點）；各顯示屏的尺寸在「高級設置」裡"},
    {"tip.txtGroupwidth", u"屏组宽度（点）；各显示屏的尺寸在“高级设置”里", u"Group width in dots; each screen's size is under \"More\"", u"屏組寬度（點）；各顯示屏的尺寸在「高級設置」裡"},
    {"tip.txtTxtShowTime", u"效果之后停留的秒数", u"Seconds the item stays after its effect", u"效果之後停留的秒數"},
    {"tip.txtpageshowtime", u"本页显示多少秒；0：按最长区域播完一遍", u"How many seconds the page shows; 0: as long as its longest area takes", u"本頁顯示多少秒；0：按最長區域播完一遍"},
    {"window.clockAnalogue", u"模拟时钟", u"Analogue clock", u"模擬時鐘"},
    {"window.clockDigital", u"数字时钟", u"Digital clock", u"數字時鐘"},
    {"window.clockThreeLines", u"三行时钟", u"Three-line clock", u"三行時鐘"},
    {"window.clockTwoLines", u"双行时钟", u"Two-line clock", u"雙行時鐘"},
    {"window.edit", u"编辑", u"Edit", u"編輯"},
    {"window.groupSize", u"屏组大小", u"Group size", u"屏組大小"},
    {"window.layoutCancel", u"取消", u"Cancel", u"取消"},
    {"window.moveSplit", u"移动分割线", u"Move split line", u"移動分割線"},
    {"window.pageTime", u"页显示时间", u"Page show time", u"頁顯示時間"},
    {"window.recent", u"最近的文件", u"Recent files", u"最近的檔案"},
    {"window.recentMissing", u"文件已不存在，已从最近的文件中删除：%1", u"The file no longer exists and was taken off the recent files: %1", u"檔案已不存在，已從最近的檔案中刪除：%1"},
    {"window.redo", u"重做", u"Redo", u"重做"},
    {"window.rename", u"重命名", u"Rename", u"重新命名"},
    {"window.sendStatusClear", u"清空", u"Clear", u"清空"},
    {"window.sendStatusClose", u"退出", u"Close", u"退出"},
    {"window.splitLeftRight", u"横向拆分", u"Split side by side", u"橫向拆分"},
    {"window.splitTopBottom", u"竖向拆分", u"Split top and bottom", u"豎向拆分"},
    {"window.undo", u"撤销", u"Undo", u"復原"},
    {"window.usbFolder", u"请指定文件夹", u"Choose a folder", u"請指定資料夾"},
};

// Rejects an empty table at compile time. OwnLabelCount is then at least 1, so OwnLabelKey(0)
// always yields a key from a real row.
static_assert(std::size(kOwnLabels) > 0);

// Scans every row from the start on each call; the lookup does not rely on the rows being in key
// order. The key must not be null, because strcmp cannot compare against a null pointer.
const OwnEntry* Find(const char* key) {
    // Iterates by reference, so the pointer returned below is the address of the row inside the
    // static table, not of a copy. It stays valid after the call.
    for (const OwnEntry& e : kOwnLabels)
        if (std::strcmp(e.key, key) == 0)
            return &e;
    // Reached only when no row has this key.
    return nullptr;
}

} // namespace

// Looks the key up, then picks the column for the language. Traced through the code: OwnLabel(1,
// "comm.cancelled") gives "cancelled", and OwnLabel(7, "comm.cancelled") also gives "cancelled",
// through the English fallback. The caller then fills %1, %2 and so on with QString::arg.
QString OwnLabel(int language, const char* key) {
    const OwnEntry* e = Find(key);
    // An unknown key comes back as the key itself rather than as empty text, so a missing row
    // still shows something recognisable on screen. Keys are plain ASCII identifiers, so reading
    // them as Latin-1 keeps every character unchanged.
    if (!e)
        return QString::fromLatin1(key);
    // Only 0 selects Simplified Chinese and only 2 selects Traditional Chinese; every other number
    // falls through to English. This matches the numbering of the language files described in the
    // header.
    const char16_t* text = language == 0 ? e->zh : language == 2 ? e->hant : e->en;
    // Reads the literal up to its terminating zero, so the length of each text never needs to be
    // stored in the row.
    return QString::fromUtf16(text);
}

// Taken from the array size at compile time. Adding or removing a row changes the count with no
// other edit.
int OwnLabelCount() {
    return int(std::size(kOwnLabels));
}

// Gives the key of row i, in table order. Out of range, for example OwnLabelKey(-1) or
// OwnLabelKey(OwnLabelCount()), it returns an empty literal instead of reading past the array.
// Either way the returned pointer stays valid for the whole run.
const char* OwnLabelKey(int i) {
    return i >= 0 && i < OwnLabelCount() ? kOwnLabels[i].key : "";
}

} // namespace quorlin
