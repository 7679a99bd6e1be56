"""Content of the grid-side models: status, signals, alarms and the model builders."""

from tables import T, ref
from faults import F
import grid
from monitor import S, W, bitfield, status_entries, signal_entries, FAST, MID, SLOW, LINK, R_FAST, R_MID, R_SLOW


def grid_status(svg=False):
    items = [
        S(T("Grid voltage", "电网电压"), "V", 1, FAST, R_FAST, 1),
        S(T("Grid frequency", "电网频率"), "Hz", 100, FAST, R_FAST, 1),
        S(T("Output current", "输出电流") if svg else T("Input current", "输入电流"), "A", 10, FAST, R_FAST, 1),
        S(T("DC voltage", "直流电压"), "V", 1, FAST, R_FAST, 1),
        S(T("DC current", "直流电流"), "A", -10, FAST, R_FAST),
        S(T("Active power", "有功功率"), "kW", -10, FAST, R_FAST, 1),
        S(T("Reactive power", "无功功率"), "kvar", -10, FAST, R_FAST, 1),
        S(T("Power factor", "功率因数"), "-", -100, FAST, R_FAST),
        S(T("Status word", "状态字"), "-", 1, FAST, R_FAST, 1),
        S(T("Fault code", "故障代码"), "-", 1, FAST, R_FAST),
        S(T("Heatsink temperature", "散热器温度"), "°C", -10, MID, R_MID, 1),
        S(T("Reactor temperature", "电抗器温度"), "°C", -1, MID, R_MID),
        S(T("d-axis current", "d轴电流"), "A", -10, MID, R_MID),
        S(T("q-axis current", "q轴电流"), "A", -10, MID, R_MID),
        S(T("DC voltage reference", "直流电压给定"), "V", 1, MID, R_MID),
        S(T("Input terminal state", "输入端子状态"), "-", 1, MID, R_MID),
        S(T("Output terminal state", "输出端子状态"), "-", 1, MID, R_MID),
        S(T("Grid voltage unbalance", "电网电压不平衡度"), "%", 10, MID, R_MID),
    ]
    if svg:
        items += [
            S(T("Load current", "负载电流"), "A", 10, MID, R_MID, 1),
            S(T("Grid current THD", "电网电流总谐波畸变率"), "%", 10, MID, R_MID, 1),
            S(T("Load current THD", "负载电流总谐波畸变率"), "%", 10, MID, R_MID),
            S(T("Modules running", "运行模块数"), "-", 1, MID, R_MID),
        ]
    items += [
        S(T("Capacitive reactive energy", "容性无功电量"), "Mvarh", 1, SLOW, R_SLOW) if svg else S(T("Energy drawn", "电网取电量"), "MWh", 1, SLOW, R_SLOW),
        S(T("Inductive reactive energy", "感性无功电量"), "Mvarh", 1, SLOW, R_SLOW) if svg else S(T("Energy fed back", "回馈电网电量"), "MWh", 1, SLOW, R_SLOW),
        S(T("Accumulated running time", "累计运行时间"), "h", 1, SLOW, R_SLOW),
        S(T("RS485 frame errors", "RS485错误帧数"), "-", 1, LINK, R_SLOW, 0, "S"),
        S(T("Ethernet frames lost", "以太网丢包数"), "-", 1, LINK, R_SLOW, 0, "E"),
    ]
    return status_entries(items)


GRID_BITS = [("running", "运行中"), ("ready", "就绪"), ("fault", "故障"), ("alarm", "报警"),
             ("precharged", "预充电完成"), ("main contactor closed", "主接触器闭合"),
             ("grid synchronised", "电网已同步"), ("regenerating", "回馈运行"),
             ("current limit", "电流限幅"), ("DC voltage limit", "直流电压限幅"),
             ("ride-through active", "穿越中"), ("remote control", "远程控制"),
             ("parallel master", "并联主机"), ("standby", "待机"), ("derated", "降额运行"),
             ("cooling fault", "冷却故障")]


def grid_signals(eth=False, svg=False):
    m = lambda n: ref(17, n)
    r0 = lambda n: ref(0, n)
    items = [
        W(T("DC voltage", "直流电压"), "V", 1, 1, "1000", m(3), 4096, 0, 1),
        W(T("Grid voltage", "电网电压"), "V", 1, 4, r0(0), m(0), 16384, 0, 1),
        W(T("Output current", "输出电流") if svg else T("Input current", "输入电流"), "A", 1, 2, r0(1), m(2), 8192, 0, 10),
        W(T("Phase U current", "U相电流"), "A", -1, 6, r0(1), m(2), 8192, -8192, 10),
        W(T("Phase V current", "V相电流"), "A", -1, 6, r0(1), m(2), 8192, -8192, 10),
        W(T("Phase W current", "W相电流"), "A", -1, 6, r0(1), m(2), 8192, -8192, 10),
        W(T("Active power", "有功功率"), "kW", -1, 2, "%s %s*1.732 %s" % (r0(3), r0(0), r0(1)), m(5), 8192, -8192, 10),
        W(T("Reactive power", "无功功率"), "kvar", -1, 2, r0(3), m(6), 8192, -8192, 10),
        W(T("d-axis current", "d轴电流"), "A", -1, 2, r0(1), m(13), 8192, -8192, 10),
        W(T("q-axis current", "q轴电流"), "A", -1, 2, r0(1), m(14), 8192, -8192, 10),
        W(T("DC voltage reference", "直流电压给定"), "V", 1, 5, ref(2, 0) if not svg else ref(18, 0), m(15), 32767, 0, 1),
        W(T("Phase angle", "锁相角"), "°", 1, 3, "360", ref(4, 5), 16384, 0, 10),
        W(T("Grid frequency", "电网频率"), "Hz", 100, 0, "-", m(1), 6500, 4000, 100),
        W(T("Heatsink temperature", "散热器温度"), "°C", -10, 0, "-", m(8), 1500, -400, 10),
    ]
    if svg:
        items += [
            W(T("Load current", "负载电流"), "A", 1, 2, ref(2, 1), m(20), 8192, 0, 10),
            W(T("Compensation current", "补偿电流"), "A", -1, 6, r0(1), m(25), 8192, -8192, 10),
        ]
    if eth:
        items += [
            W(T("Grid voltage Ud", "电网电压Ud"), "V", -1, 4, r0(0), m(0), 16384, -16384, 1),
            W(T("Grid voltage Uq", "电网电压Uq"), "V", -1, 4, r0(0), m(0), 16384, -16384, 1),
        ]
    items += bitfield(T("Status word", "状态字"), m(10), GRID_BITS)
    return signal_entries(items)


def alarm_entries(codes):
    return [(code, f[0], f[1], f[2], f[3]) for code, f in codes]


def rect_content(di=8, signals=True):
    faults = grid.coded(grid.GRID_FAULTS)
    gs = grid.grid_groups(faults, di=di)
    special = (T(": commissioning set", "：调试参数"),
               [(g, p) for g, p in ((0, 6), (0, 7), (2, 0), (2, 1), (2, 3), (2, 4), (3, 5), (3, 6), (3, 10), (8, 1), (12, 0), (12, 1))
                for g, p in [(g, {q.num: q for q in gs[g].pars}[p])]])
    out = {"groups": gs, "special": special, "status": grid_status(), "alarms": alarm_entries(faults)}
    if signals:
        out["com"] = grid_signals()
        out["eth"] = grid_signals(eth=True)
    return out


def B(short, en, cn, c_en, c_cn, r_en, r_cn):
    return (short, (en, cn), [(c_en, c_cn)], [(r_en, r_cn)])


def pool(key, en=None, cn=None):
    short, name, causes, remedies = F[key]
    return (short, (en, cn) if en else name, causes, remedies)


def svg_alarms():
    e = [pool(k) for k in ["g_ov", "g_uv", "g_f", "g_pl", "pll", "dc_ov", "dc_uv", "in_oc", "in_oc_hw",
                           "igbt_u", "igbt_v", "igbt_w", "oh_hs", "oh_reac", "pre", "mc", "filt", "cur_unb",
                           "par", "sync", "gf", "ef", "ce", "eth", "eep", "cpu", "pof", "fan", "ite", "ver",
                           "ct", "harm", "res", "dc_unb", "ins", "dcfuse", "acbrk", "lvrt"]]
    e[7] = pool("in_oc", "Output overcurrent", "输出过流")
    e[8] = pool("in_oc_hw", "Output hardware overcurrent", "输出硬件过流")
    more = [("MOD", "Module fault", "模块故障", "One or more power modules report a fault (see P26.10 and the module bits).", "一个或多个功率模块故障（见P26.10及模块位）。", "Read the module fault bits; isolate or replace the module.", "查看模块故障位，隔离或更换该模块。"),
            ("MCM", "Module communication lost", "模块通讯中断", "The control unit lost the link to a module.", "控制单元与模块通讯中断。", "Check the module bus cable and the module supply.", "检查模块总线电缆及模块电源。"),
            ("CAP", "Capacitor bank fault", "电容器组故障", "Step feedback differs from the switching command.", "电容器组投切反馈与指令不一致。", "Check the bank contactors and their feedback.", "检查电容器组接触器及反馈。"),
            ("OVL", "Output overload", "输出过载", "Compensation demand above 110 % for longer than allowed.", "补偿需求超过110%的时间过长。", "Reduce the compensation ratio or add modules.", "降低补偿率或增加模块。"),
            ("EST", "Emergency stop", "急停", "The emergency stop input opened.", "急停输入断开。", "Release the emergency stop, then reset.", "释放急停后复位。"),
            ("DOR", "Cabinet door open", "柜门打开", "A cabinet door was opened while running.", "运行中柜门被打开。", "Close the door; check the door switch.", "关闭柜门，检查门限位开关。"),
            ("CFG", "Configuration fault", "配置错误", "Modules fitted (P24.00) differ from the modules found.", "模块数量设置（P24.00）与实际不符。", "Correct P24.00 and the module addresses.", "修正P24.00及模块地址。"),
            ("CLK", "Real-time clock fault", "实时时钟故障", "The clock lost its time.", "时钟时间丢失。", "Set the clock; replace the clock battery.", "重新设置时钟并更换时钟电池。"),
            ("PWR", "Auxiliary supply fault", "辅助电源故障", "The 24 V auxiliary supply is outside its tolerance.", "24V辅助电源超出允许范围。", "Check the auxiliary power supply.", "检查辅助电源。"),
            ("SPD", "Surge protector fault", "防雷器故障", "The surge protector signals that it is worn.", "防雷器失效信号有效。", "Replace the surge protector.", "更换防雷器。")]
    e += [B(*x) for x in more]
    while len(e) < 48:
        n = len(e)
        e.append(B("RSV", "Reserved (%d)" % n, "保留（%d）" % n, "This bit is not used.", "该位未使用。", "No action is needed.", "无需处理。"))
    import mvtexts
    for x in mvtexts.SVG_WARNINGS:
        e.append(B(*x))
    for i in range(16):
        e.append(B("M%02dF" % (i + 1), "Module %d fault" % (i + 1), "%d号模块故障" % (i + 1),
                   "Module %d reports a fault." % (i + 1), "%d号模块上报故障。" % (i + 1),
                   "Isolate module %d and check it." % (i + 1), "隔离%d号模块并检查。" % (i + 1)))
    for i in range(16):
        e.append(B("M%02dC" % (i + 1), "Module %d communication lost" % (i + 1), "%d号模块通讯中断" % (i + 1),
                   "Module %d does not answer on the module bus." % (i + 1), "%d号模块在模块总线上无应答。" % (i + 1),
                   "Check the bus cable and the supply of module %d." % (i + 1), "检查%d号模块的总线电缆及电源。" % (i + 1)))
    return [(i,) + x for i, x in enumerate(e)]


def svg_content():
    gs = grid.svg_groups()
    by = {g.num: {p.num: p for p in g.pars} for g in gs}
    picks = [(0, 6), (0, 7), (2, 0), (2, 1), (2, 2), (2, 3), (5, 0), (6, 0), (6, 2), (6, 3), (24, 0), (24, 1)]
    return {"groups": gs, "special": (T(": commissioning set", "：调试参数"), [(g, by[g][n]) for g, n in picks]),
            "status": grid_status(svg=True), "alarms": svg_alarms(),
            "com": grid_signals(svg=True), "eth": grid_signals(eth=True, svg=True)}
