/*
 * Puts the program's built-in texts, in Simplified Chinese (language 0) or English (language 1),
 * into the label tables. Each text list below is a plain array of pairs, one pair per table entry,
 * in the order of the entries' numbers. kBuiltinTables ties each list to its table and to the
 * number its first pair goes to. FillBuiltinTexts walks that map and writes every pair's text for
 * the chosen language through SetText. It then fills the card type table's entries past its
 * built-in ones with one shared custom name, up to the length kLabelTableShapes gives that table.
 */
#include "labeltables.h"

#include <iterator>
#include <span>

namespace quorlin {
namespace {

// One entry in both built-in languages, Simplified Chinese first. The blanks
// at the ends are part of the texts: labels were laid out around them.
struct Builtin {
    // A UTF-16 text ending in a zero character; Pick hands it to QString::fromUtf16 without a
    // length, so the zero ends it.
    const char16_t* zh;
    // The same entry in English; the blanks at its ends can differ from the Chinese text's.
    const char16_t* en;
};

// The texts are kept on one line each so that they can be read against the
// language files; a formatter would split the long ones.
// clang-format off
const Builtin kLanPasswordStr[] = {
    {u"提示  ", u"Attention   "},
    {u"请输入密码：    ", u"Password: "},
    {u"密码输入错误！   ", u"Password Error!   "},
};

// An entry's place in the list is its number in the table, so a new text goes at the end unless
// every lookup after it moves too. Two entries here share one English text but keep their own
// numbers, so the Chinese texts still tell them apart.
const Builtin kLanShowMessageStr0[] = {
    {u"页", u"Page"},
    {u"通讯中......", u"Connecting......"},
    {u"确定删除 ", u"Are you sure to Delete "},
    {u"文件尚未保存，现在保存？    ", u"The file has been changed. Save it now?    "},
    {u"保存文件", u"Save file"},
    {u"时钟对象必须位于第一页，不能在时钟页前面添加对象!", u"The Clock must be on the first one!"},
    {u"只能在第一幅内容中加入时钟区", u"The Clock must be on the first one!"},
    {u"时钟区数量超过限定", u"Clock too much!"},
    {u"显示屏尺寸设置过小，长度不能小于16，高度不能小于8！", u"The Display size too small,width should be greater than 16 and height should be greater than 8！"},
    {u"显示屏长度和高度应当与屏组一致，修改屏组尺寸后，请重新检查显示效果！", u"The Display size should be same as Group! Please check the display after change the size."},
    {u"宽度设置错误，每个区的宽度必须是8的整数倍!", u"The width is error,it should be divisible by 8."},
    {u"显示屏大小与屏组大小不一致，不能发送，请检查设置!", u"The Display size is not same as Group, please check your settings!"},
    {u"大小与屏组大小不一致，不能发送，请检查设置！", u" size is not same as Group, please check your settings!"},
    {u"自定义", u"Customize"},
    {u"宋体", u"Times New Roman"},
    {u"12", u"12"},
    {u"数据处理中....", u"waiting..."},
    {u"不能在动画中添加时钟对象！", u"The Clock cannot be on animation"},
};

// Runs parallel to kLanShowMessageStr2: entry i here is the success text and entry i there the
// failure text of the same command. Both have ten entries, 0 to 9, so the lists must grow
// together.
const Builtin kLanShowMessageStr1[] = {
    {u"设置成功  ", u"Set successfully  "},
    {u"发送成功  ", u"Send successfully  "},
    {u"数据发送成功  ", u"Data send successfully  "},
    {u"计划发送成功  ", u"Plan send successfully  "},
    {u"开屏成功  ", u"Open Display successfully  "},
    {u"关屏成功  ", u"Close Display successfully   "},
    {u"获取属性成功  ", u"Get param successfully   "},
    {u"属性设置成功  ", u"Set param successfully   "},
    {u"校时成功  ", u"Check datetime successfully  "},
    {u"发送时钟区成功  ", u"Send TimeField successfully   "},
};

// The failures of the commands of kLanShowMessageStr1, in the same order.
const Builtin kLanShowMessageStr2[] = {
    {u"设置失败", u"Set failed   "},
    {u"发送失败", u"Send failed "},
    {u"数据发送失败", u"Data send failed"},
    {u"计划发送失败", u"Plan send failed "},
    {u"开屏失败", u"Open Display failed  "},
    {u"关屏失败", u"Close Display failed "},
    {u"获取属性失败", u"Get param failed "},
    {u"属性设置失败", u"Set param failed "},
    {u"校时失败", u"Check datetime failed "},
    {u"发送时钟区失败", u"Send TimeField failed "},
};

// Filled from number 1 (its first is 1 in kBuiltinTables), so these four texts become entries 1 to
// 4 and entry 0 is left as it was.
const Builtin kLanPageStr[] = {
    {u"文本页", u"txtPage"},
    {u"图片动画", u"imgPage"},
    {u"区域", u"Area"},
    {u"时钟", u"Clock"},
};

// Two entries, 0 and 1.
const Builtin kLanScrAutorulestr[] = {
    {u"每日相同", u"Everyday"},
    {u"周末除外", u"Except weekend"},
};

// Its table's name in Lan is lanScrStr, with a small first letter, as used in kBuiltinTables.
const Builtin kLanScrStr[] = {
    {u"显示屏", u"Display"},
    {u"屏组", u"Group"},
    {u"显示页", u"Page"},
};

// Numbered like kLanTxtVerStr: 0 centre, 3 zoom and 4 tile in both, so one number means the same
// in either direction; only 1 and 2 name different sides.
const Builtin kLanTxtHeStr[] = {
    {u"居中", u"Center"},
    {u"居左", u"Left"},
    {u"居右", u"Right"},
    {u"缩放", u"Zoom"},
    {u"平铺", u"Tile"},
};

// The vertical counterpart of kLanTxtHeStr, with top at 1 and bottom at 2.
const Builtin kLanTxtVerStr[] = {
    {u"居中", u"Center"},
    {u"居上", u"Top"},
    {u"居下", u"Bottom"},
    {u"缩放", u"Zoom"},
    {u"平铺", u"Tile"},
};

// Four colour lists follow. kLanColorStr1 is this list without black, so its red is entry 0 where
// here it is entry 1.
const Builtin kLanColorStr[] = {
    {u"黑色", u"Black"},
    {u"红色", u"Red"},
    {u"绿色", u"Green"},
    {u"黄色", u"Yellow"},
};

// Three entries; each number is one less than the same colour's in kLanColorStr.
const Builtin kLanColorStr1[] = {
    {u"红色", u"Red"},
    {u"绿色", u"Green"},
    {u"黄色", u"Yellow"},
};

// Eight colours, the first four the same as in kLanColorStr.
const Builtin kLanColorStr2[] = {
    {u"黑色", u"Black"},
    {u"红色", u"Red"},
    {u"绿色", u"Green"},
    {u"黄色", u"Yellow"},
    {u"蓝色", u"Blue"},
    {u"紫色", u"Purple"},
    {u"蓝绿", u"Teal"},
    {u"白色", u"White"},
};

// kLanColorStr2 without black: seven entries, each one number lower than the same colour's in
// kLanColorStr2.
const Builtin kLanColorStr3[] = {
    {u"红色", u"Red"},
    {u"绿色", u"Green"},
    {u"黄色", u"Yellow"},
    {u"蓝色", u"Blue"},
    {u"紫色", u"Purple"},
    {u"蓝绿", u"Teal"},
    {u"白色", u"White"},
};

// Twenty-three display modes, entries 0 to 22; entry 0 is the one that shows nothing.
const Builtin kLanShowModeStr[] = {
    {u"不显示", u"Not display"},
    {u"立即显示", u"Instant"},
    {u"从右向左移入", u"Right->Left"},
    {u"从下向上移入", u"Down->Up"},
    {u"从左向右展开", u"Appear Left->Right"},
    {u"百叶窗从左向右展开", u"Blind Left->Right"},
    {u"从上向下展开", u"Appear Up->Down"},
    {u"百叶窗从上向下展开", u"Blind Up->Down"},
    {u"闪烁显示", u"Blink"},
    {u"连续左移", u"Push Left"},
    {u"连续上移", u"Push Up"},
    {u"雪花", u"Snow"},
    {u"连续右移", u"Push Right"},
    {u"连续下移", u"Push Down"},
    {u"堆砌", u"Pile"},
    {u"从左向右移入", u"Left->Right"},
    {u"从上向下移入", u"Up->Down"},
    {u"从右向左展开", u"Appear Right->Left"},
    {u"从下向上展开", u"Appear Down->Up"},
    {u"水平从中间向两边", u"Center->Sides"},
    {u"水平从两边向中间", u"Sides->Center"},
    {u"水平交错由上而下展开", u"Interlace Up->Down"},
    {u"水平交错由左而右展开", u"Interlace Left->Right"},
};

// Three colour kinds, 0 to 2.
const Builtin kLanCardColorSignStr[] = {
    {u"单色", u"One Color"},
    {u"双色", u"Two Color"},
    {u"全彩", u"All Color"},
};

// Entry 0 shows no clock, as in kLanClockPageShowModeStr2; the entries after it differ between the
// two lists.
const Builtin kLanClockPageShowModeStr[] = {
    {u"不显示", u"Not display"},
    {u"两行显示", u"2 rows"},
    {u"三行显示", u"3 rows"},
    {u"64点长两行显示", u"64 points 2 rows "},
};

// Four entries, 0 to 3; its own table, filled apart from kLanClockPageShowModeStr.
const Builtin kLanClockPageShowModeStr2[] = {
    {u"不显示", u"Not display"},
    {u"16点阵两行显示", u"16Points 2 rows"},
    {u"32点阵一行显示", u"32Points 1 row"},
    {u"32点阵两行显示", u"32Points 2 rows"},
};

// The model names are the same in both languages except the first.
const Builtin kLanCardModeStr[] = {
    {u"KQ系列", u"KQ-XX"},
    {u"DE256", u"DE256"},
    {u"RI32", u"RI32"},
};

// Only entries 0 to 3 are built in; FillBuiltinTexts gives every entry from 4 up to the table's
// length kCustomCardType's name.
const Builtin kLanCardTypeStr[] = {
    {u"室内屏", u"Common Setting"},
    {u"P10A(OE低有效)", u"P10A(OE Low)"},
    {u"P10B(OE高有效)", u"P10B(OE High)"},
    {u"P16", u"P16"},
};

// Five scan modes, 0 to 4.
const Builtin kLanScanStr[] = {
    {u"单行扫描", u"1 scan"},
    {u"1/2扫描", u"1/2 scan"},
    {u"1/4扫描", u"1/4 scan"},
    {u"1/8扫描", u"1/8 scan"},
    {u"1/16扫描", u"1/16 scan"},
};

// Five entries, 0 to 4; entry 0 is the normal order.
const Builtin kLanRowFStr[] = {
    {u"正常", u"Normal"},
    {u"全部反", u"opposite"},
    {u"每2行反", u"opposite every 2 rows"},
    {u"每4行反", u"opposite every 4 rows"},
    {u"每8行反", u"opposite every 8 rows"},
};

// Five entries, 0 to 4; entry 0 is the normal order.
const Builtin kLanRowOrderStr[] = {
    {u"正常", u"Normal"},
    {u"行加1", u"Row +1"},
    {u"行加2", u"Row +2"},
    {u"行减1", u"Row -1"},
    {u"行减2", u"Row -2"},
};

// Four entries, 0 to 3.
const Builtin kLanColOrderStr[] = {
    {u"正Z", u"Z"},
    {u"反Z", u"Z reverse"},
    {u"正S", u"S"},
    {u"反S", u"S reverse"},
};

// Two entries: 0 low, 1 high; kLanDataSignStr uses the same English texts in the same order.
const Builtin kLanOEStr[] = {
    {u"低有效", u"Low"},
    {u"高有效", u"High"},
};

// Two entries, 0 and 1, with the English texts of kLanOEStr.
const Builtin kLanDataSignStr[] = {
    {u"负极性", u"Low"},
    {u"正极性", u"High"},
};

// Two entries, 0 and 1.
const Builtin kLanColFStr[] = {
    {u"从上向下", u"Up->Down"},
    {u"从下向上", u"Down->Up"},
};

// Four clock field types, 0 to 3.
const Builtin kLanClockFieldTypeStr[] = {
    {u"时钟", u"Clock"},
    {u"正计时", u"Count Time"},
    {u"倒计时", u"Countdown"},
    {u"温湿度", u"Humiture"},
};

// Three sizes, 0 to 2.
const Builtin kLanClockFieldSizeStr[] = {
    {u"16点阵", u"16 points"},
    {u"24点阵", u"24 points"},
    {u"32点阵", u"32 points"},
};

// Seven formats, entries 0 to 6.
const Builtin kLanClockFieldStylestr0[] = {
    {u"年月日 时分秒", u"yy-mm-dd hh:mi:ss"},
    {u"年月日", u"yy-mm-dd"},
    {u"月日", u"mm-dd"},
    {u"时分秒", u"hh:mi:ss"},
    {u"时分", u"hh:mi"},
    {u"星期", u"week"},
    {u"星期 时分秒", u"week hh:mi:ss"},
};

// The same texts as kLanClockFieldStylestr2, but each fills its own table.
const Builtin kLanClockFieldStylestr1[] = {
    {u"天", u"Days"},
    {u"天时分秒", u"Days hh:mi:ss"},
};

// Filled into LanClockFieldStylestr2, apart from LanClockFieldStylestr1.
const Builtin kLanClockFieldStylestr2[] = {
    {u"天", u"Days"},
    {u"天时分秒", u"Days hh:mi:ss"},
};

// Two entries, 0 and 1.
const Builtin kLanClockFieldStylestr3[] = {
    {u"温度", u"temperature"},
    {u"湿度", u"Humidity"},
};

// The two language names are the same in both columns, so each reads in its own language whichever
// language is chosen.
const Builtin kLanMenuStr[] = {
    {u"文件", u"File"},
    {u"新建", u"New"},
    {u"打开", u"Open"},
    {u"保存", u"Save"},
    {u"保存为", u"Save as"},
    {u"退出", u"Exit"},
    {u"发送组", u"Send Group"},
    {u"发送计划", u"Send Plan"},
    {u"发送显示屏", u"Send Display"},
    {u"发送全部屏", u"Send All"},
    {u"设置", u"Set"},
    {u"语言", u"Language"},
    {u"简体中文", u"简体中文"},
    {u"English", u"English"},
    {u"发送", u"Send"},
};

// Thirteen entries, 0 to 12.
const Builtin kLanSpeedButtonStr[] = {
    {u"添加屏", u"AddDis"},
    {u"添加屏组", u"AddGroup"},
    {u"文本页", u"TxtPage"},
    {u"图片动画", u"ImgPage"},
    {u"添加页", u"AddPage"},
    {u"时钟区", u"RTCArea"},
    {u"删除", u"Del"},
    {u"开屏", u"Open"},
    {u"关屏", u"Close"},
    {u"校时", u"Timing"},
    {u"发送单页", u"SendPic"},
    {u"发送计划", u"SendPlan"},
    {u"发送屏", u"SendDis"},
};

// The same text appears more than once (Set at 7, 9 and 14; "..." at 5 and 10): each entry is its
// own button's text, looked up by its own number.
const Builtin kLanButtonStr[] = {
    {u"<", u"<"},
    {u"|<", u"|<"},
    {u">", u">"},
    {u">|", u">|"},
    {u"发送时钟区", u"Send ClockField"},
    {u"...", u"..."},
    {u"保存", u"Save"},
    {u"设置", u"Set"},
    {u"校准", u"CheckTime"},
    {u"设置", u"Set"},
    {u"...", u"..."},
    {u"预览", u"Show"},
    {u"字体", u"Font"},
    {u"设置颜色", u"Set Color"},
    {u"设置", u"Set"},
    {u"获取属性", u"Get Param"},
    {u"设置属性", u"Set Param"},
    {u"高级设置", u"More"},
    {u"保存不设置", u"Save without set"},
    {u"表格编辑", u"Edit Grid"},
    {u"确定", u"Ok"},
    {u"取消", u"Cancel"},
    {u"修改所有帧时间    ", u"Change all frames"},
    {u"保存自定义类型   ", u"Save Custom"},
};

// Three entries, 0 to 2.
const Builtin kLanCheckboxStr[] = {
    {u"单行显示", u"One Line"},
    {u"连续效果", u"Continue"},
    {u"与第一屏相同  ", u"Same as the first Screen"},
};

// Filled from number 1, so Connect becomes entry 1 and entry 0 is left as it was.
const Builtin kLanGroupBoxStr[] = {
    {u"通信设置", u"Connect"},
    {u"参数设置", u"Param"},
    {u"时钟", u"Clock"},
    {u"开关屏", u"Auto Set"},
    {u"时间校准", u"CheckTime"},
    {u"亮度调节", u"Lightness"},
    {u"分割线", u"Splitter"},
    {u"屏组设置", u"Group"},
};

// Filled from number 1, so each pair's trailing count is its entry number: the first pair goes to
// entry 1 and the last to entry 97. Repeated texts (Hour at 64 and 65, Min at 66 and 67) are still
// separate entries.
const Builtin kLanLabelStr[] = {
    {u"板卡地址： ", u"Address: "}, // 1
    {u"位置： ", u"Position: "}, // 2
    {u"长度：", u"Width: "}, // 3
    {u"X： ", u"X: "}, // 4
    {u"通讯方式： ", u"Connect Type"}, // 5
    {u"串口号：", u"Commport: "}, // 6
    {u"波特率： ", u"Baud rate: "}, // 7
    {u"IP地址： ", u"IP address: "}, // 8
    {u"本地端口号： ", u"Local Port: "}, // 9
    {u"停留时间： ", u"Stay time: "}, // 10
    {u"显示方式：", u"Display mode: "}, // 11
    {u"图片： ", u"Picture: "}, // 12
    {u"水平： ", u"Horizontal: "}, // 13
    {u"垂直： ", u"Vertical: "}, // 14
    {u"显示方式：  ", u"Display mode: "}, // 15
    {u"显示速度：  ", u"Speed: "}, // 16
    {u"显示时间：  ", u"Display time: "}, // 17
    {u"内容：", u"Content: "}, // 18
    {u"水平对齐： ", u"Horizontal align: "}, // 19
    {u"垂直对齐： ", u"Vertical align: "}, // 20
    {u"显示方式： ", u"Display mode: "}, // 21
    {u"速度：", u"Speed: "}, // 22
    {u"停留时间： ", u"Stay time: "}, // 23
    {u"字体颜色： ", u"Font color: "}, // 24
    {u"背景颜色： ", u"Back color: "}, // 25
    {u"当前IP： ", u"Current IP: "}, // 26
    {u"新IP： ", u"New IP: "}, // 27
    {u"新端口：", u"New port: "}, // 28
    {u"Bps：", u"Bps: "}, // 29
    {u"地址：", u"Address: "}, // 30
    {u"屏长：", u"Width: "}, // 31
    {u"区内走向：", u"Zone direction: "}, // 32
    {u"屏高：", u"Height: "}, // 33
    {u"OE极性： ", u"OE polarity: "}, // 34
    {u"单元列数：", u"Unit columns: "}, // 35
    {u"扫描方式：", u"Scan mode: "}, // 36
    {u"主控类型：", u"MainBoard:"}, // 37
    {u"显示方式： ", u"Display mode: "}, // 38
    {u"列顺序：", u"Column order: "}, // 39
    {u"数据极性： ", u"Data polarity: "}, // 40
    {u"行顺序： ", u"Row order: "}, // 41
    {u"走线方式：  ", u"Special Mode:"}, // 42
    {u"Y：", u"Y: "}, // 43
    {u"区内走向： ", u"Zone direction: "}, // 44
    {u"显示位置： ", u"Position: "}, // 45
    {u"时钟显示： ", u"Clock display: "}, // 46
    {u"每区行数： ", u"Rows per field"}, // 47
    {u"色彩类型：", u"Color type: "}, // 48
    {u"宽度：", u"Width:"}, // 49
    {u"变化部分颜色：  ", u"Changing color: "}, // 50
    {u"时钟类型： ", u"Clock type: "}, // 51
    {u"时钟格式：", u"Clock format: "}, // 52
    {u"时钟大小： ", u"Clock size: "}, // 53
    {u"固定部分颜色：   ", u"Fixed color: "}, // 54
    {u"时钟序号：", u"Clock number: "}, // 55
    {u"屏长：", u"Width: "}, // 56
    {u"屏高：", u"Height: "}, // 57
    {u"开机时间：", u"On time: "}, // 58
    {u"关机时间：", u"Off time: "}, // 59
    {u"开关机规则：  ", u"On/off rule: "}, // 60
    {u"微调：", u"Fine tune: "}, // 61
    {u"亮度等级：", u"Brightness: "}, // 62
    {u"秒", u"Sec"}, // 63
    {u"时", u"Hour"}, // 64
    {u"时", u"Hour"}, // 65
    {u"分", u"Min"}, // 66
    {u"分", u"Min"}, // 67
    {u"背景图片： ", u"Background: "}, // 68
    {u"显示格式： ", u"Format: "}, // 69
    {u"计时时间： ", u"Count time: "}, // 70
    {u"开始时间： ", u"Start time: "}, // 71
    {u"截止时间： ", u"End time: "}, // 72
    {u"高度： ", u"Height: "}, // 73
    {u"分屏： ", u"Split: "}, // 74
    {u"页面显示时间：   ", u"Page time: "}, // 75
    {u"区域：  ", u"Area: "}, // 76
    {u"表盘：  ", u"Dial: "}, // 77
    {u"时针：  ", u"Hour hand: "}, // 78
    {u"分针：  ", u"Minute hand: "}, // 79
    {u"秒针：  ", u"Second hand: "}, // 80
    {u"长度：  ", u"Length: "}, // 81
    {u"颜色：  ", u"Color: "}, // 82
    {u"线颜色：  ", u"Line color: "}, // 83
    {u"整点色：  ", u"Hour mark color: "}, // 84
    {u"流水边框  ", u"Flow Frame"}, // 85
    {u"帧数：  ", u"Frames: "}, // 86
    {u"蒙文竖排  ", u"Mongolian portrait"}, // 87
    {u"保存到U盘：   ", u"Save to Usb:"}, // 88
    {u"显示屏类型：   ", u"LED Type:"}, // 89
    {u"板数    ", u"Boards"}, // 90
    {u"点数    ", u"Points"}, // 91
    {u"单元板长度：      ", u"Unit width: "}, // 92
    {u"单元板高度：      ", u"Unit height: "}, // 93
    {u"点  ", u"Points"}, // 94
    {u"宽度：  ", u"Width: "}, // 95
    {u"表盘类型：  ", u"Dial type: "}, // 96
    {u"线宽：  ", u"Line width: "}, // 97
};

// Twenty-one entries, 0 to 20.
const Builtin kLanCheckscrstr[] = {
    {u"所有串口", u"All Commport"},
    {u"查找方式:", u"Check mode:"},
    {u"查找范围:", u"Check range:"},
    {u"串口号:", u"Commport:"},
    {u"地址:", u"Address:"},
    {u"指定IP地址:", u"IP address:"},
    {u"指定IP范围:", u"IP range:"},
    {u"查找到显示屏:", u"Displays found"},
    {u"没有查找到显示屏", u"No Display is found"},
    {u"确定", u"OK"},
    {u"取消", u"Cancel"},
    {u"串口选择错误", u"Commport selected error"},
    {u"网络连接失败", u"Interface error"},
    {u"要检查的 IP 地址错误", u"IP address error"},
    {u"该网段没有空闲IP地址,请手动设定", u"IP address,please manually set your IP "},
    {u"模拟时钟", u"Simulation Clock"},
    {u"数字时钟", u"Digital Clock"},
    {u"模式1", u"Model 1"},
    {u"模式2", u"Model 2"},
    {u"模式3", u"Model 3"},
    {u"自动检测", u"Auto Check"},
};

// clang-format on

// Entries 4 and up of LanCardTypeStr are the slots of the operator's own
// display types, all named alike.
const Builtin kCustomCardType = {u"自定义", u"Custom "};

// Ties one list of pairs to the table it fills and the number its first pair goes to.
struct BuiltinTable {
    // The table the texts go to; FillBuiltinTexts passes it to SetText unchanged.
    Lan table;
    // LanPageStr, LanGroupBoxStr and LanLabelStr have no built-in entry 0;
    // filling leaves it alone.
    int first;
    // Its length is the array's own, so a pair added to an array is written with no change here.
    std::span<const Builtin> texts;
};

// Each table appears once; FillBuiltinTexts writes them in this order, and each pair goes to first
// plus its place in its array.
const BuiltinTable kBuiltinTables[] = {
    {Lan::LanPasswordStr, 0, kLanPasswordStr},
    {Lan::LanShowMessageStr0, 0, kLanShowMessageStr0},
    {Lan::LanShowMessageStr1, 0, kLanShowMessageStr1},
    {Lan::LanShowMessageStr2, 0, kLanShowMessageStr2},
    {Lan::LanPageStr, 1, kLanPageStr},
    {Lan::LanScrAutorulestr, 0, kLanScrAutorulestr},
    {Lan::lanScrStr, 0, kLanScrStr},
    {Lan::lanTxtHeStr, 0, kLanTxtHeStr},
    {Lan::LanTxtVerStr, 0, kLanTxtVerStr},
    {Lan::LanColorStr, 0, kLanColorStr},
    {Lan::LanColorStr1, 0, kLanColorStr1},
    {Lan::LanColorStr2, 0, kLanColorStr2},
    {Lan::LanColorStr3, 0, kLanColorStr3},
    {Lan::LanShowModeStr, 0, kLanShowModeStr},
    {Lan::LanCardColorSignStr, 0, kLanCardColorSignStr},
    {Lan::LanClockPageShowModeStr, 0, kLanClockPageShowModeStr},
    {Lan::LanClockPageShowModeStr2, 0, kLanClockPageShowModeStr2},
    {Lan::LanCardModeStr, 0, kLanCardModeStr},
    {Lan::LanCardTypeStr, 0, kLanCardTypeStr},
    {Lan::LanScanStr, 0, kLanScanStr},
    {Lan::LanRowFStr, 0, kLanRowFStr},
    {Lan::LanRowOrderStr, 0, kLanRowOrderStr},
    {Lan::LanColOrderStr, 0, kLanColOrderStr},
    {Lan::LanOEStr, 0, kLanOEStr},
    {Lan::LanDataSignStr, 0, kLanDataSignStr},
    {Lan::LanColFStr, 0, kLanColFStr},
    {Lan::LanClockFieldTypeStr, 0, kLanClockFieldTypeStr},
    {Lan::LanClockFieldSizeStr, 0, kLanClockFieldSizeStr},
    {Lan::LanClockFieldStylestr0, 0, kLanClockFieldStylestr0},
    {Lan::LanClockFieldStylestr1, 0, kLanClockFieldStylestr1},
    {Lan::LanClockFieldStylestr2, 0, kLanClockFieldStylestr2},
    {Lan::LanClockFieldStylestr3, 0, kLanClockFieldStylestr3},
    {Lan::LanMenuStr, 0, kLanMenuStr},
    {Lan::LanSpeedButtonStr, 0, kLanSpeedButtonStr},
    {Lan::LanButtonStr, 0, kLanButtonStr},
    {Lan::LanCheckboxStr, 0, kLanCheckboxStr},
    {Lan::LanGroupBoxStr, 1, kLanGroupBoxStr},
    {Lan::LanLabelStr, 1, kLanLabelStr},
    {Lan::LanCheckscrstr, 0, kLanCheckscrstr},
};

// Any language other than 0 gives the English text; FillBuiltinTexts calls it only with 0 or 1.
QString Pick(const Builtin& b, int language) {
    return QString::fromUtf16(language == 0 ? b.zh : b.en);
}

} // namespace

// Tables not listed in kBuiltinTables, and entry 0 of the tables filled from 1, keep whatever they
// held before.
void FillBuiltinTexts(LabelTables& tables, int language) {
    if (language != 0 && language != 1)
        return;
    for (const BuiltinTable& bt : kBuiltinTables)
        for (std::size_t i = 0; i < bt.texts.size(); ++i)
            tables.SetText(bt.table, bt.first + static_cast<int>(i), Pick(bt.texts[i], language));
    // The shape is found by the enum's value as an index into kLabelTableShapes; only its length
    // is read.
    const LabelTableShape& cardTypes = kLabelTableShapes[static_cast<int>(Lan::LanCardTypeStr)];
    // Starts at 4, the count of built-in card types, so a length of 10 gives entries 4 to 9 the
    // custom name; with a length of 4 or less the loop does nothing.
    for (int i = static_cast<int>(std::size(kLanCardTypeStr)); i < cardTypes.length; ++i)
        tables.SetText(Lan::LanCardTypeStr, i, Pick(kCustomCardType, language));
}

} // namespace quorlin
