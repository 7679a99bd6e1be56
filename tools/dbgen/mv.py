"""VX7100: medium-voltage cascaded drive built from power cells (3 phases x up to 12
cells), hexadecimal numbering, password P29.00, fault and alarm words by bit."""

from tables import T, Par, E, R, Group, MD, ref
from faults import F
import drive
import mvtexts

ONOFF = drive.ONOFF


def g_cells():
    return Group(9, T("Power cells", "功率单元"), [
        Par(0, T("Cells per phase", "每相单元数"), MD, 1, 1, 1, 3, 12),
        Par(1, T("Cell rated voltage", "单元额定电压"), MD, 1, 1, 1, 480, 1380, "V"),
        Par(2, T("Cell rated DC voltage", "单元额定直流电压"), MD, 1, 1, 1, 600, 2000, "V"),
        Par(3, T("Cell DC overvoltage trip", "单元直流过压点"), MD, 1, 1, 1, 700, 2200, "V"),
        Par(4, T("Cell DC undervoltage trip", "单元直流欠压点"), MD, 1, 1, 1, 300, 1500, "V"),
        Par(5, T("Cell overheat trip temperature", "单元过热保护温度"), 85, 1, 0, 1, 60, 100, "°C"),
        Par(6, T("Cell overheat alarm temperature", "单元过热报警温度"), 75, 1, 0, 1, 50, ref(9, 5), "°C"),
        E(7, T("Automatic cell bypass", "单元自动旁路"), 1, ONOFF, attr=1),
        E(8, T("Bypass mode", "旁路方式"), 1, [(0, "Bypass the faulty cell only", "仅旁路故障单元"), (1, "Neutral-point shift (same number in every phase)", "中性点漂移（各相旁路数相同）"), (2, "Bypass the same position in every phase", "各相旁路同一位置单元")], attr=1),
        Par(9, T("Maximum bypassed cells per phase", "每相最大旁路单元数"), 2, 1, 1, 1, 0, 4),
        Par(10, T("Cell fibre time-out", "单元光纤通讯超时"), 20, 1, 0, 1, 5, 200, "ms"),
        Par(11, T("Cell present mask phase A", "A相单元在位设置"), 4095, 1, 1, 2, 0, 4095),
        Par(12, T("Cell present mask phase B", "B相单元在位设置"), 4095, 1, 1, 2, 0, 4095),
        Par(13, T("Cell present mask phase C", "C相单元在位设置"), 4095, 1, 1, 2, 0, 4095),
        E(14, T("Cell carrier phase shift", "单元载波移相"), 1, ONOFF, attr=1),
        Par(15, T("Cell carrier frequency", "单元载波频率"), 600, 1, 1, 1, 300, 1500, "Hz"),
    ])


def g_transformer():
    return Group(18, T("Input transformer and grid", "输入变压器与电网"), [
        Par(0, T("Rated input voltage", "额定输入电压"), MD, 1, 1, 1, 3000, 11000, "V"),
        Par(1, T("Transformer rated capacity", "变压器额定容量"), MD, 1, 1, 1, 100, 20000, "kVA"),
        Par(2, T("Input overvoltage alarm", "输入过压报警值"), 110, 1, 0, 1, 100, 125, "%"),
        Par(3, T("Input undervoltage alarm", "输入欠压报警值"), 85, 1, 0, 1, 60, 100, "%"),
        Par(4, T("Transformer temperature alarm", "变压器温度报警值"), 110, 1, 0, 1, 80, ref(18, 5), "°C"),
        Par(5, T("Transformer temperature trip", "变压器温度跳闸值"), 130, 1, 0, 1, 90, 160, "°C"),
        E(6, T("Transformer temperature sensor", "变压器测温方式"), 1, [(0, "Switch contacts", "温控开关"), (1, "PT100 through the temperature controller", "温控仪PT100")]),
        pct(7, T("Input overcurrent trip", "输入过流保护值"), 150.0, 100.0, 250.0),
        E(8, T("High-voltage loss action", "高压失电动作"), 1, [(0, "Coast to stop", "自由停车"), (1, "Ride through and restart", "失电穿越后再启动")]),
        drive.sec(9, T("High-voltage loss ride-through time", "高压失电穿越时间"), 2.0, 0.0, 10.0),
        Par(10, T("Rated input current", "额定输入电流"), MD, 10, 1, 1, 1.0, 2000.0, "A"),
    ])


def pct(num, name, default, lo=0.0, hi=100.0, attr=0):
    return drive.pct(num, name, default, lo, hi, attr=attr)


def g_transfer():
    return Group(19, T("Synchronous transfer", "同步切换"), [
        E(0, T("Synchronous transfer", "同步切换功能"), 0, [(0, "Disabled", "无效"), (1, "Drive to grid", "变频转工频"), (2, "Grid to drive", "工频转变频"), (3, "Both directions", "双向切换")], attr=1),
        Par(1, T("Phase tolerance", "相位偏差允许值"), 3.0, 10, 0, 1, 0.5, 15.0, "°"),
        Par(2, T("Frequency tolerance", "频率偏差允许值"), 0.10, 100, 0, 1, 0.01, 1.00, "Hz"),
        pct(3, T("Voltage tolerance", "电压偏差允许值"), 3.0, 0.5, 10.0),
        Par(4, T("Phase lead compensation", "相位超前补偿"), 0.0, -10, 0, 1, -30.0, 30.0, "°"),
        Par(5, T("Grid breaker closing time", "工频断路器合闸时间"), 80, 1, 0, 1, 20, 300, "ms"),
        Par(6, T("Drive breaker opening time", "变频断路器分闸时间"), 40, 1, 0, 1, 10, 300, "ms"),
        drive.sec(7, T("Synchronisation time-out", "同步超时时间"), 30.0, 1.0, 300.0),
        drive.sec(8, T("Speed tracking time on grid-to-drive", "工频转变频转速追踪时间"), 2.0, 0.1, 30.0),
    ])


def g_cooling():
    return Group(20, T("Cooling and cabinet", "冷却与柜体"), [
        E(0, T("Cabinet fan control", "柜顶风机控制"), 1, [(0, "Run with the drive", "随变频器运行"), (1, "Run while high voltage is on", "高压得电即运行"), (2, "Temperature controlled", "温度控制")]),
        Par(1, T("Fan start temperature", "风机启动温度"), 35, 1, 0, 1, 0, 60, "°C"),
        Par(2, T("Cabinet temperature alarm", "柜内温度报警值"), 50, 1, 0, 1, 30, 70, "°C"),
        E(3, T("Filter clogging detection", "滤网堵塞检测"), 1, ONOFF),
        Par(4, T("Filter pressure alarm", "滤网压差报警值"), 150, 1, 0, 1, 50, 500, "Pa"),
        E(5, T("Door interlock", "柜门联锁"), 1, ONOFF, attr=1),
        E(6, T("Fan redundancy", "风机冗余"), 1, [(0, "No redundancy", "无冗余"), (1, "One spare fan", "一台备用"), (2, "Two spare fans", "两台备用")], attr=1),
        Par(7, T("Fan change-over interval", "风机轮换周期"), 168, 1, 0, 1, 0, 2000, "h"),
    ])


def g_fault_words():
    return Group(26, T("Fault and alarm words", "故障与报警字"), [
        R(0, T("Fault word 1", "故障字1"), "-", 1, 2, 0, 65535),
        R(1, T("Fault word 2", "故障字2"), "-", 1, 2, 0, 65535),
        R(2, T("Fault word 3", "故障字3"), "-", 1, 2, 0, 65535),
        R(3, T("Fault word 4", "故障字4"), "-", 1, 2, 0, 65535),
        R(4, T("Fault word 5", "故障字5"), "-", 1, 2, 0, 65535),
        R(5, T("Fault word 6", "故障字6"), "-", 1, 2, 0, 65535),
        R(6, T("Alarm word 1", "报警字1"), "-", 1, 2, 0, 65535),
        R(7, T("Alarm word 2", "报警字2"), "-", 1, 2, 0, 65535),
        R(8, T("Bypassed cells phase A", "A相旁路单元"), "-", 1, 2, 0, 4095),
        R(9, T("Bypassed cells phase B", "B相旁路单元"), "-", 1, 2, 0, 4095),
        R(10, T("Bypassed cells phase C", "C相旁路单元"), "-", 1, 2, 0, 4095),
    ])


def g_fault_records():
    return Group(27, T("Fault records", "故障记录"), [
        R(0, T("Faulty cell position", "故障单元位置"), "-", 1, 1, 0, 36),
        R(1, T("Fault hour", "故障小时"), "h", 1, 1, 0, 23),
        R(2, T("Fault minute", "故障分钟"), "min", 1, 1, 0, 59),
        R(3, T("Output frequency at fault", "故障时刻输出频率"), "Hz", 100, 1, 0.0, 655.35),
        R(4, T("Output current at fault", "故障时刻输出电流"), "A", 10, 1, 0.0, 6553.5),
        R(5, T("Output voltage at fault", "故障时刻输出电压"), "V", 1, 1, 0, 12000),
        R(6, T("Input voltage at fault", "故障时刻输入电压"), "V", 1, 1, 0, 12000),
        R(7, T("Motor speed at fault", "故障时刻电机转速"), "rpm", 1, 1, -3600, 3600, signed=True),
        R(8, T("Cell DC voltage at fault", "故障时刻单元电压"), "V", 1, 1, 0, 2200),
        R(9, T("Fault cell temperature", "故障单元温度"), "°C", -1, 1, -40, 150),
    ])


def g_password():
    return Group(29, T("Password and rated values", "密码与额定值"), [
        Par(0, T("User password", "用户密码"), 0, 1, 0, 3, 0, 65535, "-", note=T("0 = no password", "0：无密码")),
        R(1, T("Rated output voltage", "额定输出电压"), "V", 1, 1, 0, 12000),
        R(2, T("Rated output current", "额定输出电流"), "A", 10, 1, 0.0, 2000.0),
        R(3, T("Rated input voltage", "额定输入电压"), "V", 1, 1, 0, 12000),
        R(4, T("Rated input current", "额定输入电流"), "A", 10, 1, 0.0, 2000.0),
        R(5, T("Rated cell DC voltage", "额定单元直流电压"), "V", 1, 1, 0, 2200),
        R(6, T("Rated output frequency", "额定输出频率"), "Hz", 100, 1, 0.0, 120.00),
        R(7, T("Rated power", "额定功率"), "kW", 1, 1, 0, 20000),
        R(8, T("Cells per phase fitted", "每相单元数"), "-", 1, 1, 0, 12),
        R(9, T("Rated motor speed", "额定电机转速"), "rpm", 1, 1, 0, 3600),
    ])


def groups():
    v = {"fmax": 50.00, "fmax_hi": 120.00, "carrier_lo": 0.3, "carrier_hi": 1.5, "di": 12}
    gs = [drive.g_basic(v), drive.g_start_stop(v), drive.g_motor1(v), drive.g_vector(v),
          drive.g_vf(v), drive.g_inputs(v), drive.g_outputs(v), drive.g_hmi(v, password=False),
          drive.g_enhanced(v), g_cells(), drive.g_protection(v), drive.g_multispeed(v),
          drive.g_plc(v), drive.g_pid(v), drive.g_serial(v), drive.g_ai(v), drive.g_ao(v),
          drive.g_monitor(v), g_transformer(), g_transfer(), g_cooling(), drive.g_ethernet(v),
          g_fault_words(), g_fault_records(), drive.g_factory(v), g_password()]
    return gs


def B(short, en, cn, cause, remedy):
    return (short, (en, cn), [cause] if isinstance(cause, tuple) else cause,
            [remedy] if isinstance(remedy, tuple) else remedy)


def from_pool(key, en=None, cn=None):
    short, name, causes, remedies = F[key]
    if en:
        name = (en, cn)
    return (short, name, causes, remedies)


RESERVED = lambda i: B("RSV", "Reserved (%d)" % i, "保留（%d）" % i,
                       ("This bit is not used.", "该位未使用。"), ("No action is needed.", "无需处理。"))

CELL = ("the cell named by the fault record", "故障记录指明的单元")


def alarms():
    e = []
    # fault words 1 and 2: system faults (entries 0 to 31)
    e += [from_pool("oc_run", "Output overcurrent", "输出过流"), from_pool("oc_acc"), from_pool("oc_dec"),
          from_pool("ol_motor"), from_pool("ol_drive", "Drive overload", "变频器过载"),
          from_pool("gf", "Output earth fault", "输出接地"), from_pool("spo"),
          B("IOV", "Input overvoltage", "输入过压", ("Grid voltage above 115 % of the rated input voltage (P18.00).", "电网电压超过额定输入电压（P18.00）的115%。"), ("Check the grid and the transformer tap.", "检查电网及变压器分接头。")),
          B("IUV", "Input undervoltage", "输入欠压", [("Grid voltage below 70 % of the rated input voltage (P18.00).", "电网电压低于额定输入电压（P18.00）的70%。"), ("Voltage dip longer than the ride-through time (P18.09).", "电压跌落时间超过失电穿越时间（P18.09）。")], [("Check the grid.", "检查电网。"), ("Increase P18.09 if the process allows.", "工艺允许时加大P18.09。")]),
          B("IPL", "Input phase loss", "输入缺相", ("One incoming phase missing or a transformer fuse blown.", "进线缺相或变压器熔断器熔断。"), ("Check the incoming cables and fuses.", "检查进线电缆及熔断器。")),
          B("TOH", "Transformer overheat trip", "变压器超温跳闸", [("Transformer winding above the trip temperature (P18.05).", "变压器绕组温度超过跳闸值（P18.05）。"), ("Transformer fans stopped.", "变压器风机停转。")], [("Reduce the load and check the transformer fans.", "减轻负载并检查变压器风机。"), ("Check the temperature controller.", "检查温控仪。")]),
          B("DOR", "Cabinet door open", "柜门打开", ("A high-voltage cabinet door was opened.", "高压柜门被打开。"), ("Close the door; check the door switch.", "关闭柜门，检查门限位开关。")),
          from_pool("ef"), from_pool("ce"), from_pool("eth"),
          B("HVL", "High-voltage loss", "高压失电", [("Incoming breaker opened while running.", "运行中进线断路器分闸。"), ("Upstream protection tripped.", "上级保护动作。")], [("Check the incoming breaker and the upstream protection.", "检查进线断路器及上级保护。")]),
          B("CFO", "Cell fibre communication fault", "单元光纤通讯故障", ("A cell stopped answering on its fibre.", "单元光纤通讯中断。"), ("Check the fibre and its connectors at %s." % CELL[0], "检查%s的光纤及接头。" % CELL[1])),
          B("BYL", "Cell bypass limit exceeded", "旁路单元数超限", ("More cells failed than P09.09 allows to bypass.", "故障单元数超过P09.09允许的旁路数。"), ("Repair the bypassed cells.", "修复已旁路的单元。")),
          from_pool("osp"), from_pool("dev"), from_pool("pg"), from_pool("eep"), from_pool("cpu"),
          from_pool("pof"), from_pool("fan", "Cabinet fan fault", "柜顶风机故障"), from_pool("ohm"),
          from_pool("stall"), from_pool("ube"), from_pool("ibe"),
          B("STF", "Synchronous transfer fault", "同步切换失败", [("Phase or frequency not within tolerance before the time-out (P19.07).", "同步超时时间（P19.07）内相位或频率未进入允许范围。")], [("Check the grid voltage sampling and P19.01 to P19.03.", "检查电网电压采样及P19.01～P19.03。")]),
          from_pool("mc", "Breaker feedback fault", "断路器反馈故障"),
          B("EST", "Emergency stop", "急停", ("The emergency stop circuit was opened.", "急停回路断开。"), ("Release the emergency stop button, then reset.", "释放急停按钮后复位。"))]
    # fault words 3 and 4: cell faults and control faults (entries 32 to 63)
    for x in mvtexts.CELL_FAULTS:
        e.append(B(x[0], x[1], x[2], [(x[3], x[4]), ("The faulty cell is named by the fault record (A1 to C12).", "故障单元见故障记录（A1～C12）。")], (x[5], x[6])))
    ctrl = [("MPL", "Main control board supply loss", "主控板电源掉电", "Control supply of the main board below 20 V.", "主控板控制电源低于20V。", "Check the control power supply and the UPS.", "检查控制电源及UPS。"),
            ("ADC", "Analog sampling fault", "模拟采样故障", "Voltage or current sampling out of range at stop.", "停机时电压或电流采样超出范围。", "Check the sampling board and its cables.", "检查采样板及其电缆。"),
            ("PLC", "Cabinet PLC communication fault", "柜内PLC通讯故障", "The cabinet PLC does not answer.", "柜内PLC无应答。", "Check the PLC and its link cable.", "检查PLC及通讯线。"),
            ("UPS", "UPS fault", "UPS故障", "UPS reports a fault or its battery is empty.", "UPS故障或电池电量耗尽。", "Check the UPS and replace its battery.", "检查UPS并更换电池。"),
            ("PRE", "Precharge fault", "预充电故障", "Cell DC voltages did not rise during precharge.", "预充电过程中单元直流电压未建立。", "Check the precharge resistor and contactor.", "检查预充电电阻及接触器。"),
            ("PCC", "Precharge contactor fault", "预充电接触器故障", "Precharge contactor feedback missing.", "预充电接触器无反馈。", "Check the contactor and its auxiliary contact.", "检查接触器及其辅助触点。"),
            ("BPC", "Bypass cabinet fault", "旁路柜故障", "Isolators of the bypass cabinet in an invalid position.", "旁路柜隔离刀闸位置异常。", "Check the isolator positions and interlocks.", "检查隔离刀闸位置及联锁。"),
            ("MBK", "Motor breaker fault", "电机侧断路器故障", "Motor-side breaker opened while running.", "运行中电机侧断路器分闸。", "Check the breaker and its trip circuit.", "检查断路器及其分闸回路。"),
            ("REF", "Speed reference loss", "速度给定丢失", "Analog reference below 2 mA.", "模拟量给定低于2mA。", "Check the reference signal.", "检查给定信号。"),
            ("GSW", "Earthing switch closed", "接地开关合上", "Start command with the earthing switch closed.", "接地开关合上时发出启动命令。", "Open the earthing switch.", "断开接地开关。"),
            ("TOC", "Transformer secondary overcurrent", "变压器副边过流", "Secondary winding current above the trip level.", "副边绕组电流超过跳闸值。", "Check the cells fed by that winding.", "检查该绕组所带单元。"),
            ("ITE", "Current detection fault", "电流检测故障", "Output current sensor faulty.", "输出电流传感器故障。", "Check the Hall sensors and their supply.", "检查霍尔传感器及其电源。"),
            ("VSE", "Voltage sensing fault", "电压检测故障", "Output voltage sensing faulty.", "输出电压检测故障。", "Check the voltage dividers.", "检查分压板。"),
            ("MOT", "Motor protection relay trip", "电机保护装置跳闸", "External motor protection relay tripped.", "外部电机保护装置动作。", "Read the relay's record.", "查看保护装置记录。"),
            ("CLK", "Real-time clock fault", "实时时钟故障", "Clock lost its time.", "时钟时间丢失。", "Set the clock; replace the clock battery.", "重新设置时钟并更换时钟电池。"),
            ("WDG", "Watchdog reset", "看门狗复位", "The control program was restarted by its watchdog.", "控制程序被看门狗复位。", "Record the event and contact service.", "记录事件并联系售后。")]
    for short, en, cn, c_en, c_cn, r_en, r_cn in ctrl:
        e.append(B(short, en, cn, (c_en, c_cn), (r_en, r_cn)))
    # fault word 5 and 6 (entries 64 to 95); 78 to 93 are the system alarms (source 0)
    for x in mvtexts.MORE_FAULTS:
        e.append(B(x[0], x[1], x[2], (x[3], x[4]), (x[5], x[6])))
    for x in mvtexts.ALARMS:
        e.append(B(x[0], x[1], x[2], (x[3], x[4]), (x[5], x[6])))
    while len(e) < 96:
        e.append(RESERVED(len(e)))
    # alarm word of source 99 (entries 96 to 111): auxiliary supply and cabinet
    for x in mvtexts.AUX:
        e.append(B(x[0], x[1], x[2], (x[3], x[4]), (x[5], x[6])))
    while len(e) < 124:
        e.append(RESERVED(len(e)))
    # cell alarm word (sources 1 to 36, entries 124 to 139)
    for x in mvtexts.CELL_ALARMS:
        e.append(B(x[0], x[1], x[2], [(x[3], x[4]), ("The reporting cell is the record's source.", "报警单元即记录中的来源。")], (x[5], x[6])))
    while len(e) < 140:
        e.append(RESERVED(len(e)))
    return [(i,) + x for i, x in enumerate(e)]


def status():
    from monitor import S, status_entries, FAST, MID, SLOW, LINK, R_FAST, R_MID, R_SLOW
    items = [
        S(T("Output frequency", "输出频率"), "Hz", 100, FAST, R_FAST, 1),
        S(T("Set frequency", "设定频率"), "Hz", 100, FAST, R_FAST, 1),
        S(T("Output current", "输出电流"), "A", 10, FAST, R_FAST, 1),
        S(T("Output voltage", "输出电压"), "V", 1, FAST, R_FAST, 1),
        S(T("Input voltage", "输入电压"), "V", 1, FAST, R_FAST, 1),
        S(T("Input current", "输入电流"), "A", 10, FAST, R_FAST, 1),
        S(T("Motor speed", "电机转速"), "rpm", -1, FAST, R_FAST, 1),
        S(T("Output power", "输出功率"), "kW", -1, FAST, R_FAST, 1),
        S(T("Input power factor", "输入功率因数"), "-", 100, FAST, R_FAST),
        S(T("Drive status word", "变频器状态字"), "-", 1, FAST, R_FAST, 1),
        S(T("Fault word 1", "故障字1"), "-", 1, FAST, R_FAST),
        S(T("Alarm word 1", "报警字1"), "-", 1, FAST, R_FAST),
        S(T("Average cell DC voltage", "单元平均直流电压"), "V", 1, MID, R_MID, 1),
        S(T("Highest cell temperature", "单元最高温度"), "°C", -1, MID, R_MID, 1),
        S(T("Transformer temperature", "变压器温度"), "°C", -1, MID, R_MID, 1),
        S(T("Cabinet temperature", "柜内温度"), "°C", -1, MID, R_MID),
        S(T("Bypassed cells", "已旁路单元数"), "-", 1, MID, R_MID),
        S(T("PID feedback", "PID反馈"), "%", 10, MID, R_MID),
        S(T("Output torque", "输出转矩"), "%", -10, MID, R_MID),
        S(T("Filter pressure", "滤网压差"), "Pa", 1, MID, R_MID),
        S(T("Accumulated running time", "累计运行时间"), "h", 1, SLOW, R_SLOW),
        S(T("Accumulated energy", "累计电量"), "MWh", 1, SLOW, R_SLOW),
        S(T("High-voltage on time", "高压得电时间"), "h", 1, SLOW, R_SLOW),
        S(T("RS485 frame errors", "RS485错误帧数"), "-", 1, LINK, R_SLOW, 0, "S"),
        S(T("Ethernet frames lost", "以太网丢包数"), "-", 1, LINK, R_SLOW, 0, "E"),
    ]
    return status_entries(items)


MV_STATUS_BITS = [("running", "运行中"), ("ready", "就绪"), ("fault", "故障"), ("alarm", "报警"),
                  ("high voltage on", "高压得电"), ("precharged", "预充电完成"), ("remote control", "远程控制"),
                  ("reverse", "反转"), ("cell bypass active", "单元旁路中"), ("synchronous transfer active", "同步切换中"),
                  ("on grid (bypass breaker closed)", "工频运行"), ("speed tracking", "转速追踪"),
                  ("current limit", "电流限幅"), ("accelerating", "加速中"), ("decelerating", "减速中"),
                  ("emergency stop", "急停")]


def signals(eth=False):
    from monitor import W, bitfield, signal_entries
    m = lambda n: ref(17, n)
    rv = lambda n: ref(29, n)
    items = [
        W(T("Output frequency", "输出频率"), "Hz", 100, 0, "-", m(1), 5000, 0, 100),
        W(T("Output current", "输出电流"), "A", 1, 2, rv(2), m(4), 8192, 0, 10),
        W(T("Phase A current", "A相电流"), "A", -1, 6, rv(2), m(4), 8192, -8192, 10),
        W(T("Phase B current", "B相电流"), "A", -1, 6, rv(2), m(4), 8192, -8192, 10),
        W(T("Phase C current", "C相电流"), "A", -1, 6, rv(2), m(4), 8192, -8192, 10),
        W(T("Output voltage", "输出电压"), "V", 1, 4, rv(1), m(3), 16384, 0, 1),
        W(T("Input voltage", "输入电压"), "V", 1, 4, rv(3), rv(3), 16384, 0, 1),
        W(T("Input current", "输入电流"), "A", 1, 2, rv(4), rv(4), 8192, 0, 10),
        W(T("Cell DC voltage (average)", "单元平均直流电压"), "V", 1, 1, "1500", rv(5), 4096, 0, 1),
        W(T("Torque reference", "转矩给定"), "%", -1, 3, "100", ref(3, 9), 16384, -16384, 10),
        W(T("Speed feedback", "速度反馈"), "rpm", -1, 5, rv(9), m(5), 32767, -32767, 1),
        W(T("Output power", "输出功率"), "kW", -1, 2, "%s %s*1.732 %s" % (rv(7), rv(1), rv(2)), m(6), 8192, -8192, 1),
        W(T("Highest cell temperature", "单元最高温度"), "°C", -1, 0, "-", ref(9, 5), 150, -40, 1),
    ]
    if eth:
        items += [
            W(T("Flux current Id", "励磁电流Id"), "A", -1, 2, rv(2), m(4), 8192, -8192, 10),
            W(T("Torque current Iq", "转矩电流Iq"), "A", -1, 2, rv(2), m(4), 8192, -8192, 10),
            W(T("Neutral-point voltage", "中性点电压"), "V", -1, 4, rv(1), m(3), 16384, -16384, 1),
        ]
    items += bitfield(T("Drive status word", "变频器状态字"), m(24), MV_STATUS_BITS)
    return signal_entries(items)


def content():
    from models_common import alarm_list
    gs = groups()
    special = (T(": commissioning set", "：调试参数"), drive.quick_set(gs, [(0, 0), (0, 1), (0, 2), (0, 3), (0, 7), (0, 8), (2, 1), (2, 2), (2, 3), (2, 5), (9, 0), (9, 8), (9, 9), (18, 0), (19, 0)]))
    return {"groups": gs, "special": special, "status": status(), "alarms": alarm_list(alarms()),
            "com": signals(), "eth": signals(eth=True)}
