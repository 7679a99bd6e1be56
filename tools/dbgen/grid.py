"""Grid-side converters: the regenerative rectifiers (VX620RECTIFIER and the smaller
rectifiers), the static var generator eVARG and the DC/DC unit VX620DCDC."""

from tables import T, Par, E, R, Group, MD, ref
from faults import F
import drive
from drive import ONOFF, NOYES, RUN_CMD, BAUD, pct, sec

GDI = [(0, "No function", "无功能"), (1, "Run", "运行"), (2, "Stop", "停机"), (3, "Fault reset", "故障复位"),
       (4, "External fault (normally open)", "外部故障常开输入"), (5, "External fault (normally closed)", "外部故障常闭输入"),
       (6, "Main contactor feedback", "主接触器反馈"), (7, "Precharge contactor feedback", "预充电接触器反馈"),
       (8, "Incoming breaker feedback", "进线断路器反馈"), (9, "Emergency stop", "紧急停机"),
       (10, "Reactor overheat switch", "电抗器温度开关"), (11, "Cooling system fault", "冷却系统故障"),
       (12, "Switch to local control", "切换至本地控制"), (13, "Reactive power reference 2", "无功给定2选择"),
       (14, "Inhibit regeneration", "禁止回馈"), (15, "Parallel unit ready", "并联单元就绪"),
       (16, "Door open", "柜门打开"), (17, "Capacitor bank step feedback", "电容器组投切反馈")]
GDO = [(0, "No output", "无输出"), (1, "Running", "运行中"), (2, "Fault", "故障"), (3, "Alarm", "报警"),
       (4, "Ready", "就绪"), (5, "Close main contactor", "主接触器合闸"), (6, "Close precharge contactor", "预充电接触器合闸"),
       (7, "Trip incoming breaker", "进线断路器分闸"), (8, "DC voltage established", "直流电压建立"),
       (9, "Current limit active", "电流限幅中"), (10, "Fan control", "风机控制"), (11, "Regenerating", "回馈运行中"),
       (12, "Communication setting", "通讯设定"), (13, "Capacitor bank step 1", "电容器组第1级"),
       (14, "Capacitor bank step 2", "电容器组第2级")]
GAO = [(0, "Grid voltage", "电网电压"), (1, "Input current", "输入电流"), (2, "DC voltage", "直流电压"),
       (3, "Active power", "有功功率"), (4, "Reactive power", "无功功率"), (5, "Power factor", "功率因数"),
       (6, "Heatsink temperature", "散热器温度"), (7, "Communication setting", "通讯设定")]


def g_grid(g=1):
    return Group(g, T("Grid parameters", "电网参数"), [
        sec(0, T("Grid voltage filter time", "电网电压滤波时间"), 0.010, 0.000, 1.000, scale=1000),
        E(1, T("Phase sequence", "相序"), 0, [(0, "Automatic detection", "自动识别"), (1, "Positive sequence", "正序"), (2, "Negative sequence", "负序")], attr=1),
        pct(2, T("Grid overvoltage level", "电网过压点"), 120.0, 100.0, 140.0),
        pct(3, T("Grid undervoltage level", "电网欠压点"), 75.0, 50.0, 100.0),
        Par(4, T("Grid frequency window", "电网频率允许偏差"), 2.50, 100, 0, 1, 0.50, 10.00, "Hz"),
        sec(5, T("Overvoltage delay", "过压延时"), 0.10, 0.00, 10.00, scale=100),
        sec(6, T("Undervoltage delay", "欠压延时"), 0.50, 0.00, 10.00, scale=100),
        E(7, T("Low-voltage ride-through", "低电压穿越"), 0, ONOFF),
        pct(8, T("Ride-through voltage level", "穿越电压阈值"), 20.0, 0.0, 90.0),
        sec(9, T("Ride-through time", "穿越时间"), 0.63, 0.00, 5.00, scale=100),
        pct(10, T("Grid unbalance alarm level", "电网不平衡报警值"), 5.0, 1.0, 20.0),
        sec(11, T("Phase loss detection time", "缺相检测时间"), 0.10, 0.01, 2.00, scale=100),
        E(12, T("Automatic restart after grid recovery", "电网恢复后自动再启动"), 1, ONOFF),
        sec(13, T("Restart delay", "再启动延时"), 5.0, 0.0, 600.0),
    ])


def g_dc(g, rated_dc=(3, 2)):
    return Group(g, T("DC voltage control", "直流电压控制"), [
        Par(0, T("DC voltage reference", "直流电压给定"), MD, 1, 0, 1, ref(g, 9), ref(g, 10), "V"),
        E(1, T("DC voltage reference source", "直流电压给定源"), 0, [(0, "Digital setting", "数字设定"), (1, "AI1", "AI1"), (2, "Communication", "通讯给定"), (3, "Follows the grid voltage: 1.45 times the rectified peak, kept between P%02d.09 and P%02d.10" % (g, g), "随电网电压：整流峰值的1.45倍，限制在P%02d.09与P%02d.10之间" % (g, g))]),
        sec(2, T("DC voltage ramp time", "直流电压给定斜坡时间"), 2.0, 0.1, 60.0),
        Par(3, T("DC voltage loop proportional gain", "直流电压环比例增益"), 4.00, 100, 0, 1, 0.01, 100.00),
        Par(4, T("DC voltage loop integral time", "直流电压环积分时间"), 20.0, 10, 0, 1, 0.1, 1000.0, "ms"),
        pct(5, T("Current limit when rectifying", "整流电流限幅"), 150.0, 0.0, 200.0),
        pct(6, T("Current limit when regenerating", "回馈电流限幅"), 150.0, 0.0, 200.0),
        pct(7, T("DC voltage feed-forward gain", "直流电压前馈增益"), 0.0, 0.0, 100.0),
        E(8, T("Load current feed-forward", "负载电流前馈"), 0, ONOFF),
        Par(9, T("DC voltage reference minimum", "直流电压给定下限"), MD, 1, 1, 1, 200, ref(g, 10), "V"),
        Par(10, T("DC voltage reference maximum", "直流电压给定上限"), MD, 1, 1, 1, ref(g, 9), 2000, "V"),
    ])


def g_current(g=3):
    return Group(g, T("Current control", "电流控制"), [
        Par(0, T("d-axis current loop gain", "d轴电流环比例增益"), 0.60, 100, 0, 1, 0.01, 10.00),
        Par(1, T("d-axis current loop integral time", "d轴电流环积分时间"), 2.0, 10, 0, 1, 0.1, 100.0, "ms"),
        Par(2, T("q-axis current loop gain", "q轴电流环比例增益"), 0.60, 100, 0, 1, 0.01, 10.00),
        Par(3, T("q-axis current loop integral time", "q轴电流环积分时间"), 2.0, 10, 0, 1, 0.1, 100.0, "ms"),
        pct(4, T("Current limit", "电流限幅"), 150.0, 0.0, 200.0),
        Par(5, T("DC overvoltage trip", "直流过压保护点"), MD, 1, 1, 1, 300, 2200, "V"),
        Par(6, T("DC undervoltage trip", "直流欠压保护点"), MD, 1, 1, 1, 100, ref(g, 5), "V"),
        E(7, T("Decoupling", "解耦控制"), 1, ONOFF),
        pct(8, T("Grid voltage feed-forward gain", "电网电压前馈增益"), 100.0, 0.0, 150.0),
        Par(9, T("Dead-time compensation", "死区补偿系数"), 100, 1, 0, 1, 0, 200, "%"),
        Par(10, T("Switching frequency", "开关频率"), MD, 10, 1, 1, 1.0, 16.0, "kHz"),
        E(11, T("Modulation", "调制方式"), 0, [(0, "Space-vector PWM", "空间矢量调制"), (1, "Discontinuous PWM", "不连续调制"), (2, "Automatic by load", "根据负载自动切换")], attr=1),
    ])


def g_pll(g=4):
    return Group(g, T("Phase-locked loop", "锁相环"), [
        Par(0, T("PLL proportional gain", "锁相环比例增益"), 1.50, 100, 0, 1, 0.01, 50.00),
        Par(1, T("PLL integral time", "锁相环积分时间"), 20.0, 10, 0, 1, 0.1, 500.0, "ms"),
        Par(2, T("PLL bandwidth", "锁相环带宽"), 30, 1, 0, 1, 5, 200, "Hz"),
        Par(3, T("PLL frequency limit", "锁相频率限幅"), 5.00, 100, 0, 1, 0.50, 20.00, "Hz"),
        E(4, T("Synchronisation voltage", "同步电压选择"), 0, [(0, "Grid voltage", "电网电压"), (1, "Filter capacitor voltage", "滤波电容电压")], attr=1),
        Par(5, T("Angle compensation", "相位补偿角"), 0.0, -10, 0, 1, -30.0, 30.0, "°"),
        E(6, T("Negative-sequence separation", "负序分离"), 1, ONOFF),
    ])


def g_gin(g=5, n=8):
    pars = [E(i, T("DI%d function" % (i + 1), "DI%d功能选择" % (i + 1)), [1, 2, 3, 6, 7, 8, 0, 0][i], GDI, attr=1) for i in range(n)]
    pars += [
        sec(n, T("Input filter time", "输入滤波时间"), 0.010, 0.000, 1.000, scale=1000),
        Par(n + 1, T("Input polarity", "输入有效状态选择"), 0, 1, 0, 2, 0, (1 << n) - 1),
        E(n + 2, T("Run command mode", "运行命令方式"), 0, [(0, "Level", "电平有效"), (1, "Pulse (run/stop)", "脉冲有效（运行/停机）")]),
    ]
    return Group(g, T("Input terminals", "输入端子"), pars)


def g_gout(g=6):
    return Group(g, T("Output terminals", "输出端子"), [
        E(0, T("DO1 function", "DO1输出功能"), 1, GDO), E(1, T("DO2 function", "DO2输出功能"), 4, GDO),
        E(2, T("Relay 1 function", "继电器1输出功能"), 2, GDO), E(3, T("Relay 2 function", "继电器2输出功能"), 5, GDO),
        E(4, T("Relay 3 function", "继电器3输出功能"), 6, GDO),
        Par(5, T("Output polarity", "输出有效状态选择"), 0, 1, 0, 2, 0, 31),
        sec(6, T("Relay 1 switch-on delay", "继电器1闭合延时"), 0.0), sec(7, T("Relay 1 switch-off delay", "继电器1断开延时"), 0.0),
    ])


def g_ghmi(g=7):
    return Group(g, T("Keypad and display", "键盘与显示"), [
        Par(0, T("User password", "用户密码"), 0, 1, 0, 3, 0, 65535, "-", note=T("0 = no password", "0：无密码")),
        E(1, T("Keypad stop key", "面板停机键"), 1, [(0, "Effective in keypad control only", "仅面板控制时有效"), (1, "Effective in every control mode", "任何控制方式下均有效")]),
        Par(2, T("Running display selection", "运行显示参数选择"), 15, 1, 0, 2, 0, 65535, "-", note=T("Bit 0 DC voltage, bit 1 grid voltage, bit 2 input current, bit 3 power", "位0直流电压，位1电网电压，位2输入电流，位3功率")),
        Par(3, T("Stop display selection", "停机显示参数选择"), 3, 1, 0, 2, 0, 65535),
        Par(4, T("Control software version", "控制板软件版本"), MD, 1, 2, 3, 0, 65535),
        Par(5, T("Power board software version", "功率板软件版本"), MD, 1, 2, 3, 0, 65535),
        Par(6, T("Product serial number", "产品序列号"), MD, 1, 2, 3, 0, 65535),
        Par(7, T("Control software build", "控制软件版本号"), MD, 1, 2, 3, 0, 65535),
        R(8, T("Accumulated running time", "累计运行时间"), "h", 1, 1, 0, 65535),
        R(9, T("Accumulated power-on time", "累计上电时间"), "h", 1, 1, 0, 65535),
        E(10, T("Keypad language", "面板语言"), 0, [(0, "Chinese", "中文"), (1, "English", "英文")]),
        E(11, T("Parameter lock", "功能码修改属性"), 0, [(0, "Parameters can be changed", "可修改"), (1, "Parameters locked except this one", "除本功能码外不可修改")]),
    ])


def g_precharge(g=8):
    return Group(g, T("Precharge and contactors", "预充电与接触器"), [
        E(0, T("Precharge mode", "预充电方式"), 0, [(0, "Resistor and contactor", "电阻加接触器"), (1, "External precharge unit", "外部预充电装置")], attr=1),
        pct(1, T("Precharge complete level", "预充电完成电压"), 85.0, 50.0, 98.0),
        sec(2, T("Precharge time limit", "预充电超时时间"), 10.0, 1.0, 60.0),
        sec(3, T("Main contactor close delay", "主接触器合闸延时"), 0.5, 0.0, 10.0),
        E(4, T("Contactor feedback check", "接触器反馈检测"), 1, ONOFF),
        sec(5, T("Contactor feedback time", "接触器反馈检测时间"), 0.5, 0.1, 5.0),
        E(6, T("Open the main contactor at stop", "停机时断开主接触器"), 0, NOYES),
    ])


def fault_records(g, faults, extra_first=()):
    opts = drive.fault_options(faults)
    top = max(o[0] for o in opts)
    return Group(g, T("Fault records", "故障记录"), [
        Par(0, T("Current fault type", "当前故障类型"), "0", 1, 2, 0, 0, top, "-", opts),
        Par(1, T("Previous fault type", "前一次故障类型"), "0", 1, 2, 0, 0, top, "-", opts),
        Par(2, T("Second previous fault type", "前两次故障类型"), "0", 1, 2, 0, 0, top, "-", opts),
        R(3, T("Grid voltage at current fault", "当前故障电网电压"), "V", 1, 1, 0, 12000),
        R(4, T("Input current at current fault", "当前故障输入电流"), "A", 10, 1, -3000.0, 3000.0, signed=True),
        R(5, T("DC voltage at current fault", "当前故障直流电压"), "V", 1, 1, 0, 2200),
        R(6, T("Heatsink temperature at current fault", "当前故障散热器温度"), "°C", 10, 1, -40.0, 150.0, signed=True),
        Par(7, T("Input terminal state at current fault", "当前故障输入端子状态"), 0, 1, 2, 2, 0, 65535),
        Par(8, T("Output terminal state at current fault", "当前故障输出端子状态"), 0, 1, 2, 2, 0, 65535),
        R(9, T("Power-on time at current fault", "当前故障上电时间"), "min", 1, 1, 0, 65535),
        R(10, T("Status word at current fault", "当前故障状态字"), "-", 1, 2, 0, 65535),
        R(11, T("Grid frequency at current fault", "当前故障电网频率"), "Hz", 100, 1, 0.0, 99.99),
        R(12, T("DC voltage at previous fault", "前一次故障直流电压"), "V", 1, 1, 0, 2200),
        R(13, T("Input current at previous fault", "前一次故障输入电流"), "A", 10, 1, -3000.0, 3000.0, signed=True),
    ])


def g_gprot(g=10):
    return Group(g, T("Protection", "保护参数"), [
        pct(0, T("Input overcurrent trip", "输入过流保护点"), 180.0, 100.0, 250.0),
        Par(1, T("Overcurrent trip delay", "过流保护延时"), 10, 1, 0, 1, 0, 1000, "ms"),
        Par(2, T("Heatsink alarm temperature", "散热器报警温度"), 75, 1, 0, 1, 40, ref(g, 3), "°C"),
        Par(3, T("Heatsink trip temperature", "散热器跳闸温度"), 85, 1, 0, 1, 50, 110, "°C"),
        E(4, T("Reactor temperature protection", "电抗器温度保护"), 1, ONOFF),
        E(5, T("Earth fault detection", "接地故障检测"), 1, ONOFF),
        E(6, T("Grid phase loss protection", "电网缺相保护"), 1, ONOFF),
        pct(7, T("DC voltage imbalance level", "直流电压不均衡保护值"), 10.0, 1.0, 30.0),
        Par(8, T("Fault auto-reset attempts", "故障自动复位次数"), 0, 1, 0, 1, 0, 10),
        sec(9, T("Fault auto-reset interval", "故障自动复位间隔"), 5.0, 0.1, 600.0),
        E(10, T("Fault relay during auto-reset", "自动复位期间故障继电器动作"), 0, [(0, "No action", "不动作"), (1, "Action", "动作")]),
        pct(11, T("Current imbalance trip", "电流不平衡保护值"), 20.0, 5.0, 50.0),
        Par(12, T("Fault action selection", "故障动作选择"), 0, 1, 0, 2, 0, 65535),
    ])


def g_parallel(g=11):
    return Group(g, T("Parallel operation", "并联运行"), [
        E(0, T("Parallel role", "并联角色"), 0, [(0, "Single unit", "单机运行"), (1, "Master", "主机"), (2, "Slave", "从机")], attr=1),
        Par(1, T("Units in parallel", "并联台数"), 1, 1, 1, 1, 1, 8),
        Par(2, T("Unit number", "本机编号"), 1, 1, 1, 1, 1, ref(g, 1)),
        pct(3, T("Current sharing gain", "均流增益"), 50.0, 0.0, 100.0),
        pct(4, T("DC voltage droop", "直流电压下垂系数"), 0.0, 0.0, 10.0),
        E(5, T("Carrier synchronisation", "载波同步"), 1, ONOFF, attr=1),
        E(6, T("Synchronisation source", "同步信号来源"), 0, [(0, "Fibre", "光纤"), (1, "Parallel bus cable", "并联总线")], attr=1),
        Par(7, T("Parallel link time-out", "并联通讯超时"), 50, 1, 0, 1, 5, 1000, "ms"),
        E(8, T("Action on the loss of a unit", "单元退出时动作"), 0, [(0, "Stop all units", "全部停机"), (1, "Continue with derating", "降额继续运行")]),
    ])


def g_pf(g=12):
    return Group(g, T("Power factor and reactive power", "功率因数与无功"), [
        E(0, T("Reactive power mode", "无功控制方式"), 0, [(0, "Unity power factor", "单位功率因数"), (1, "Fixed power factor", "恒功率因数"), (2, "Fixed reactive power", "恒无功功率"), (3, "Voltage support", "电压支撑")]),
        Par(1, T("Power factor reference", "功率因数给定"), 1.00, -100, 0, 1, -1.00, 1.00),
        Par(2, T("Reactive power reference", "无功功率给定"), 0.0, -10, 0, 1, -100.0, 100.0, "%"),
        pct(3, T("Voltage support droop", "电压支撑下垂系数"), 5.0, 0.0, 20.0),
        pct(4, T("Reactive power limit", "无功功率限幅"), 50.0, 0.0, 100.0),
        sec(5, T("Reactive power ramp time", "无功给定斜坡时间"), 1.0, 0.0, 60.0),
    ])


def g_filter(g=13):
    pars = [
        Par(0, T("Grid-side filter inductance", "网侧滤波电感"), MD, 100, 1, 1, 0.01, 100.00, "mH"),
        Par(1, T("Converter-side filter inductance", "变流器侧滤波电感"), MD, 100, 1, 1, 0.01, 100.00, "mH"),
        Par(2, T("Filter capacitance", "滤波电容"), MD, 1, 1, 1, 1, 2000, "μF"),
        E(3, T("Resonance damping", "谐振阻尼方式"), 1, [(0, "Passive", "无源阻尼"), (1, "Active (capacitor current feedback)", "有源阻尼（电容电流反馈）")], attr=1),
        Par(4, T("Active damping gain", "有源阻尼增益"), 1.00, 100, 0, 1, 0.00, 10.00),
        E(5, T("Resonance detection", "谐振检测"), 1, ONOFF),
    ]
    for i, order in enumerate((5, 7, 11, 13)):
        pars.append(E(6 + 2 * i, T("Compensate order %d" % order, "补偿%d次谐波" % order), 0, ONOFF))
        pars.append(pct(7 + 2 * i, T("Order %d compensation gain" % order, "%d次谐波补偿增益" % order), 100.0, 0.0, 200.0))
    return Group(g, T("Filter and harmonics", "滤波与谐波"), pars)


def g_gao(g=16):
    return Group(g, T("Analog outputs", "模拟量输出"), [
        E(0, T("AO1 function", "AO1输出功能"), 2, GAO), E(1, T("AO2 function", "AO2输出功能"), 1, GAO),
        E(2, T("AO1 output type", "AO1输出类型"), 0, [(0, "0 to 10 V", "0～10V"), (1, "4 to 20 mA", "4～20mA")]),
        Par(3, T("AO1 offset", "AO1零偏"), 0.0, -10, 0, 1, -100.0, 100.0, "%"),
        Par(4, T("AO1 gain", "AO1增益"), 1.00, -100, 0, 1, -10.00, 10.00),
        Par(5, T("AO2 offset", "AO2零偏"), 0.0, -10, 0, 1, -100.0, 100.0, "%"),
        Par(6, T("AO2 gain", "AO2增益"), 1.00, -100, 0, 1, -10.00, 10.00),
    ])


def g_gmon(g=17, svg=False):
    pars = [
        R(0, T("Grid voltage", "电网电压"), "V", 1, 1, 0, 12000),
        R(1, T("Grid frequency", "电网频率"), "Hz", 100, 1, 0.0, 99.99),
        R(2, T("Output current", "输出电流") if svg else T("Input current", "输入电流"), "A", 10, 1, 0.0, 6000.0),
        R(3, T("DC voltage", "直流电压"), "V", 1, 1, 0, 2200),
        R(4, T("DC current", "直流电流"), "A", 10, 1, -3000.0, 3000.0, signed=True),
        R(5, T("Active power", "有功功率"), "kW", 10, 1, -3000.0, 3000.0, signed=True),
        R(6, T("Reactive power", "无功功率"), "kvar", 10, 1, -3000.0, 3000.0, signed=True),
        R(7, T("Power factor", "功率因数"), "-", 100, 1, -1.00, 1.00, signed=True),
        R(8, T("Heatsink temperature", "散热器温度"), "°C", 10, 1, -40.0, 150.0, signed=True),
        R(9, T("Reactor temperature", "电抗器温度"), "°C", 1, 1, -40, 200, signed=True),
        R(10, T("Status word", "状态字"), "-", 1, 2, 0, 65535),
        R(11, T("Input terminal state", "输入端子状态"), "-", 1, 2, 0, 255),
        R(12, T("Output terminal state", "输出端子状态"), "-", 1, 2, 0, 31),
        R(13, T("d-axis current", "d轴电流"), "A", 10, 1, -3000.0, 3000.0, signed=True),
        R(14, T("q-axis current", "q轴电流"), "A", 10, 1, -3000.0, 3000.0, signed=True),
        R(15, T("DC voltage reference", "直流电压给定"), "V", 1, 1, 0, 2200),
        R(16, T("Capacitive reactive energy", "容性无功电量"), "Mvarh", 1, 1, 0, 65535) if svg else R(16, T("Energy drawn", "电网取电量"), "MWh", 1, 1, 0, 65535),
        R(17, T("Inductive reactive energy", "感性无功电量"), "Mvarh", 1, 1, 0, 65535) if svg else R(17, T("Energy fed back", "回馈电网电量"), "MWh", 1, 1, 0, 65535),
        R(18, T("Grid voltage unbalance", "电网电压不平衡度"), "%", 10, 1, 0.0, 100.0),
        R(19, T("Fault code", "故障代码"), "-", 1, 1, 0, 255),
    ]
    if svg:
        pars += [
            R(20, T("Load current", "负载电流"), "A", 10, 1, 0.0, 6000.0),
            R(21, T("Load power factor", "负载功率因数"), "-", 100, 1, -1.00, 1.00, signed=True),
            R(22, T("Grid current THD", "电网电流总谐波畸变率"), "%", 10, 1, 0.0, 100.0),
            R(23, T("Load current THD", "负载电流总谐波畸变率"), "%", 10, 1, 0.0, 100.0),
            R(24, T("Grid voltage THD", "电网电压总谐波畸变率"), "%", 10, 1, 0.0, 100.0),
            R(25, T("Compensation current", "补偿电流"), "A", 10, 1, 0.0, 6000.0),
            R(26, T("Modules running", "运行模块数"), "-", 1, 1, 0, 16),
        ]
    return Group(g, T("Monitoring", "监视参数"), pars)


def g_dcload(g=18):
    return Group(g, T("DC load and braking chopper", "直流负载与制动斩波"), [
        E(0, T("DC discharge at stop", "停机直流放电"), 0, ONOFF),
        Par(1, T("Discharge end voltage", "放电结束电压"), 50, 1, 0, 1, 10, 500, "V"),
        sec(2, T("Discharge time limit", "放电超时时间"), 30.0, 1.0, 300.0),
        E(3, T("Braking chopper", "制动斩波器"), 0, ONOFF, attr=1),
        Par(4, T("Chopper switch-on voltage", "斩波器动作电压"), MD, 1, 0, 1, 300, 2200, "V"),
        Par(5, T("Chopper resistor", "制动电阻阻值"), MD, 10, 1, 1, 0.1, 1000.0, "Ω"),
        pct(6, T("Chopper maximum duty", "斩波器最大占空比"), 50.0, 1.0, 100.0),
    ])


def g_support(g=19):
    return Group(g, T("Grid support", "电网支撑"), [
        Par(0, T("Ride-through reactive current gain", "穿越无功电流系数"), 1.5, 10, 0, 1, 0.0, 5.0),
        E(1, T("High-voltage ride-through", "高电压穿越"), 0, ONOFF),
        pct(2, T("High-voltage ride-through level", "高电压穿越阈值"), 120.0, 105.0, 140.0),
        pct(3, T("Frequency droop", "频率下垂系数"), 0.0, 0.0, 20.0),
        Par(4, T("Power ramp rate limit", "功率变化率限制"), 10.0, 10, 0, 1, 0.1, 100.0, "%/s"),
    ])


def g_cool(g=20):
    return Group(g, T("Cooling", "冷却系统"), [
        E(0, T("Cooling method", "冷却方式"), 0, [(0, "Forced air", "强迫风冷"), (1, "Liquid cooling", "液冷")], attr=1),
        E(1, T("Fan control", "风机控制"), 0, [(0, "Run with the converter", "随变流器运行"), (1, "Always on", "一直运行"), (2, "Temperature controlled", "温度控制")]),
        Par(2, T("Fan start temperature", "风机启动温度"), 40, 1, 0, 1, 20, 70, "°C"),
        Par(3, T("Coolant temperature alarm", "冷却液温度报警值"), 45, 1, 0, 1, 20, 70, "°C"),
        Par(4, T("Coolant conductivity alarm", "冷却液电导率报警值"), 5.0, 10, 0, 1, 0.1, 50.0, "μS/cm"),
        sec(5, T("Pump change-over interval", "水泵轮换周期"), 168, 0, 2000, scale=1),
    ])


GRID_FAULTS = ["none", "g_ov", "g_uv", "g_f", "g_pl", "pll", "dc_ov", "dc_uv", "in_oc", "in_oc_hw",
               "igbt_u", "igbt_v", "igbt_w", "oh_hs", "oh_reac", "pre", "mc", "filt", "cur_unb", "par",
               "sync", "gf", "ef", "ce", "eth", "eep", "cpu", "pof", "fan", "ite", "ver", "pce", "upe",
               "dne", "dc_unb", "ibe", "ins", "ai", "dcfuse", "acbrk", "lvrt"]


def coded(keys):
    return [(i, F[k]) for i, k in enumerate(keys)]


def rated0(kind):
    """P00: rated data first (the oscilloscope reads P00.00 to P00.09 cyclically)."""
    pars = [
        R(0, T("Rated grid voltage", "额定电网电压"), "V", 1, 1, 0, 12000),
        R(1, T("Rated input current", "额定输入电流"), "A", 10, 1, 0.0, 6000.0),
        R(2, T("Rated DC voltage", "额定直流电压"), "V", 1, 1, 0, 2200),
        R(3, T("Rated power", "额定功率"), "kW", 10, 1, 0.0, 6000.0),
        R(4, T("Rated grid frequency", "额定电网频率"), "Hz", 100, 1, 0.0, 99.99),
        R(5, T("Power rating code", "功率等级代码"), "-", 1, 1, 0, 999),
        Par(6, T("Grid voltage class", "电网电压等级"), MD, 1, 1, 1, 200, 1200, "V"),
        E(7, T("Run command source", "运行指令通道"), 0, RUN_CMD),
        E(8, T("Start at power-on", "上电自启动"), 0, ONOFF),
        E(9, T("Stop mode", "停机方式"), 0, [(0, "Ramp the current down, then stop", "电流斜坡下降后停机"), (1, "Block the pulses at once", "立即封锁脉冲")]),
        E(10, T("Parameter initialisation", "参数初始化"), 0, [(0, "No operation", "无操作"), (1, "Restore factory defaults", "恢复出厂参数"), (2, "Clear fault records", "清除故障记录")], attr=1),
    ]
    if kind == "svg":
        pars[1] = R(1, T("Rated output current", "额定输出电流"), "A", 10, 1, 0.0, 6000.0)
        pars[3] = R(3, T("Rated capacity", "额定容量"), "kvar", 10, 1, 0.0, 6000.0)
    name = {"rect": T("Rated data and basic functions", "额定数据与基本功能"),
            "svg": T("Rated data and basic functions", "额定数据与基本功能")}[kind]
    return Group(0, name, pars)


def grid_groups(faults, svg=False, di=8, full=True):
    gs = [rated0("svg" if svg else "rect"), g_grid(1), g_dc(2), g_current(3), g_pll(4),
          g_gin(5, di), g_gout(6), g_ghmi(7), g_precharge(8), fault_records(9, faults), g_gprot(10),
          g_parallel(11), g_pf(12), g_filter(13), drive.g_serial({}), drive.g_ai({}), g_gao(16),
          g_gmon(17, svg), g_dcload(18), g_support(19), g_cool(20), drive.g_ethernet({}), drive.g_factory({})]
    if not full:
        keep = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 17, 23}
        return [g for g in gs if g.num in keep]
    if full:
        gs[-2:-2] = [g_counters(21), g_harm_analysis(22)]
        gs[-1:-1] = [g_units(24), g_recorder(25)]
    return gs


def g_ct(g=2):
    return Group(g, T("Load current transformers", "负载电流互感器"), [
        E(0, T("CT position", "CT安装位置"), 0, [(0, "Load side", "负载侧"), (1, "Grid side", "电网侧")], attr=1),
        Par(1, T("CT primary current", "CT一次侧电流"), MD, 1, 1, 1, 5, 10000, "A"),
        E(2, T("CT secondary current", "CT二次侧电流"), 1, [(0, "1 A", "1A"), (1, "5 A", "5A")], attr=1),
        E(3, T("CT wiring", "CT接线方式"), 0, [(0, "Three CTs", "三相三CT"), (1, "Two CTs (phase B calculated)", "两CT（B相计算）")], attr=1),
        E(4, T("Phase A CT polarity", "A相CT极性"), 0, [(0, "Normal", "正向"), (1, "Inverted", "反向")]),
        E(5, T("Phase B CT polarity", "B相CT极性"), 0, [(0, "Normal", "正向"), (1, "Inverted", "反向")]),
        E(6, T("Phase C CT polarity", "C相CT极性"), 0, [(0, "Normal", "正向"), (1, "Inverted", "反向")]),
        E(7, T("CT automatic detection", "CT自动识别"), 0, [(0, "No operation", "无操作"), (1, "Detect polarity and phase order at the next start", "下次启动时识别极性和相序")], attr=1),
    ])


def g_harmonics(g=5):
    pars = [E(0, T("Harmonic compensation", "谐波补偿"), 1, [(0, "Disabled", "关闭"), (1, "Selected orders", "按次补偿"), (2, "All orders up to the 31st", "全补偿（31次以内）")])]
    for order in range(2, 32):
        d = 100.0 if order in (5, 7, 11, 13) else 0.0
        pars.append(pct(order - 1, T("Order %d compensation ratio" % order, "%d次谐波补偿率" % order), d, 0.0, 100.0))
    return Group(g, T("Harmonic compensation orders", "分次谐波补偿"), pars)


def g_comp(g=6):
    return Group(g, T("Compensation mode", "补偿模式"), [
        E(0, T("Compensation target", "补偿目标"), 2, [(0, "Reactive power only", "仅无功补偿"), (1, "Harmonics only", "仅谐波补偿"), (2, "Reactive power and harmonics", "无功与谐波补偿"), (3, "Unbalance only", "仅不平衡补偿"), (4, "Reactive power, harmonics and unbalance", "无功、谐波与不平衡综合补偿")]),
        E(1, T("Priority at the capacity limit", "容量不足时优先级"), 0, [(0, "Reactive power first", "无功优先"), (1, "Harmonics first", "谐波优先"), (2, "Share in proportion", "按比例分配")]),
        Par(2, T("Target power factor", "目标功率因数"), 0.98, -100, 0, 1, -1.00, 1.00),
        pct(3, T("Compensation ratio", "补偿率"), 100.0, 0.0, 100.0),
        Par(4, T("Response time", "响应时间"), 10, 1, 0, 1, 1, 1000, "ms"),
        E(5, T("Unbalance compensation", "三相不平衡补偿"), 0, ONOFF),
        pct(6, T("Output capacity limit", "输出容量限幅"), 100.0, 10.0, 110.0),
        E(7, T("Standby when the load is light", "轻载待机"), 1, ONOFF),
        pct(8, T("Standby load level", "待机负载阈值"), 5.0, 0.0, 50.0),
        sec(9, T("Standby delay", "待机延时"), 60.0, 0.0, 3600.0),
    ])


def g_capbank(g=9):
    return Group(g, T("Capacitor bank control", "电容器组投切"), [
        Par(0, T("Capacitor bank steps", "电容器组级数"), 0, 1, 1, 1, 0, 8),
        Par(1, T("Capacity per step", "每级容量"), MD, 1, 1, 1, 0, 2000, "kvar"),
        sec(2, T("Switch-in delay", "投入延时"), 30.0, 1.0, 600.0),
        sec(3, T("Switch-out delay", "切除延时"), 10.0, 1.0, 600.0),
        sec(4, T("Discharge time before re-closing", "再投入前放电时间"), 60.0, 10.0, 600.0),
        pct(5, T("Switch-in threshold", "投入门限"), 80.0, 10.0, 100.0),
        pct(6, T("Switch-out threshold", "切除门限"), 20.0, 0.0, 90.0),
    ])


def g_modules(g=24):
    return Group(g, T("Power modules", "功率模块"), [
        Par(0, T("Modules fitted", "模块数量"), MD, 1, 1, 1, 1, 16),
        Par(1, T("Module rated current", "模块额定电流"), MD, 1, 1, 1, 10, 600, "A"),
        Par(2, T("Module enable mask", "模块使能设置"), 65535, 1, 1, 2, 0, 65535),
        E(3, T("Module addressing", "模块地址分配"), 0, [(0, "By dip switches", "拨码设定"), (1, "Automatic at power-on", "上电自动分配")], attr=1),
        E(4, T("Action on a module fault", "模块故障动作"), 1, [(0, "Stop the whole cabinet", "整柜停机"), (1, "Isolate the module and continue", "隔离故障模块继续运行")]),
        Par(5, T("Module communication time-out", "模块通讯超时"), 100, 1, 0, 1, 10, 1000, "ms"),
        E(6, T("Module rotation", "模块轮换运行"), 1, ONOFF),
        Par(7, T("Module rotation interval", "模块轮换周期"), 24, 1, 0, 1, 1, 720, "h"),
    ])


def g_svg_words(g=26):
    pars = [R(i, T("Fault word %d" % (i + 1), "故障字%d" % (i + 1)), "-", 1, 2, 0, 65535) for i in range(6)]
    pars += [R(6 + i, T("Alarm word %d" % (i + 1), "报警字%d" % (i + 1)), "-", 1, 2, 0, 65535) for i in range(4)]
    pars.append(R(10, T("Module present word", "模块在位字"), "-", 1, 2, 0, 65535))
    return Group(g, T("Fault and alarm words", "故障与报警字"), pars)


def g_svg_records(g=27):
    return Group(g, T("Fault records", "故障记录"), [
        R(0, T("Grid voltage at current fault", "当前故障电网电压"), "V", 1, 1, 0, 12000),
        R(1, T("Output current at current fault", "当前故障输出电流"), "A", 10, 1, 0.0, 6000.0),
        R(2, T("DC voltage at current fault", "当前故障直流电压"), "V", 1, 1, 0, 2200),
        R(3, T("Reactive power at current fault", "当前故障无功功率"), "kvar", 10, 1, -3000.0, 3000.0, signed=True),
        R(4, T("Heatsink temperature at current fault", "当前故障散热器温度"), "°C", 10, 1, -40.0, 150.0, signed=True),
        R(5, T("Faulty module at current fault", "当前故障模块号"), "-", 1, 1, 0, 16),
        R(6, T("Grid frequency at current fault", "当前故障电网频率"), "Hz", 100, 1, 0.0, 99.99),
        R(7, T("Status word at current fault", "当前故障状态字"), "-", 1, 2, 0, 65535),
    ])


def svg_groups():
    gs = [rated0("svg"), g_grid(1), g_ct(2), g_current(3), g_pll(4), g_harmonics(5), g_comp(6),
            g_ghmi(7), g_precharge(8), g_capbank(9), g_gprot(10), g_parallel(11), g_pf(12), g_filter(13),
            drive.g_serial({}), drive.g_ai({}), g_gao(16), g_gmon(17, svg=True), g_dc(18), g_support(19),
            g_cool(20), g_gin(21), g_gout(22), drive.g_ethernet({}), g_modules(24), g_svg_words(26),
            g_svg_records(27), drive.g_factory({})]
    gs[-3:-3] = [g_harm_analysis(25)]
    return gs


def g_harm_analysis(g):
    pars = [R(0, T("Grid voltage THD", "电网电压总谐波畸变率"), "%", 10, 1, 0.0, 100.0),
            R(1, T("Input current THD", "输入电流总谐波畸变率"), "%", 10, 1, 0.0, 100.0)]
    for order in range(2, 32):
        pars.append(R(order, T("Current harmonic order %d" % order, "%d次电流谐波含有率" % order), "%", 10, 1, 0.0, 100.0))
    return Group(g, T("Harmonic analysis", "谐波分析"), pars)


def g_units(g, units=4):
    pars = []
    for u in range(units):
        k = 6 * u
        pars += [
            R(k, T("Unit %d DC voltage" % (u + 1), "%d号单元直流电压" % (u + 1)), "V", 1, 1, 0, 2200),
            R(k + 1, T("Unit %d current" % (u + 1), "%d号单元电流" % (u + 1)), "A", 10, 1, 0.0, 3000.0),
            R(k + 2, T("Unit %d heatsink temperature" % (u + 1), "%d号单元散热器温度" % (u + 1)), "°C", 10, 1, -40.0, 150.0, signed=True),
            R(k + 3, T("Unit %d status word" % (u + 1), "%d号单元状态字" % (u + 1)), "-", 1, 2, 0, 65535),
            Par(k + 4, T("Unit %d software version" % (u + 1), "%d号单元软件版本" % (u + 1)), MD, 1, 2, 3, 0, 65535),
            R(k + 5, T("Unit %d running time" % (u + 1), "%d号单元运行时间" % (u + 1)), "h", 1, 1, 0, 65535),
        ]
    return Group(g, T("Unit information", "单元信息"), pars)


def g_recorder(g):
    return Group(g, T("Fault trace recorder", "故障录波"), [
        E(0, T("Recorder", "录波功能"), 1, ONOFF),
        E(1, T("Trigger", "触发条件"), 0, [(0, "Any fault", "任意故障"), (1, "Fault or alarm", "故障或报警"), (2, "Input terminal", "输入端子"), (3, "Communication command", "通讯命令")]),
        pct(2, T("Pre-trigger share", "触发前记录比例"), 50.0, 0.0, 100.0),
        Par(3, T("Sample interval", "采样间隔"), 1, 1, 0, 1, 1, 100, "ms"),
        Par(4, T("Traces kept", "录波保存条数"), 8, 1, 0, 1, 1, 32),
        E(5, T("Overwrite the oldest trace", "覆盖最早录波"), 1, NOYES),
        E(6, T("Clear the traces", "清除录波"), 0, [(0, "No operation", "无操作"), (1, "Clear all traces", "清除全部录波")]),
    ])


def g_counters(g):
    return Group(g, T("Timers and counters", "计时与计数"), [
        R(0, T("Accumulated running time", "累计运行时间"), "h", 1, 1, 0, 65535),
        R(1, T("Accumulated power-on time", "累计上电时间"), "h", 1, 1, 0, 65535),
        R(2, T("Energy drawn", "电网取电量"), "MWh", 1, 1, 0, 65535),
        R(3, T("Energy fed back", "回馈电网电量"), "MWh", 1, 1, 0, 65535),
        R(4, T("Main contactor operations", "主接触器动作次数"), "-", 1, 1, 0, 65535),
        R(5, T("Precharge operations", "预充电次数"), "-", 1, 1, 0, 65535),
        R(6, T("Fan running time", "风机运行时间"), "h", 1, 1, 0, 65535),
        E(7, T("Clear the counters", "清除计数"), 0, [(0, "No operation", "无操作"), (1, "Clear energy counters", "清除电量计数"), (2, "Clear the fan running time", "清除风机运行时间")]),
    ])


def dcdc_groups(faults):
    g0 = Group(0, T("Rated data and basic functions", "额定数据与基本功能"), [
        R(0, T("Rated input voltage", "额定输入电压"), "V", 1, 1, 0, 1500),
        R(1, T("Rated output voltage", "额定输出电压"), "V", 1, 1, 0, 1500),
        R(2, T("Rated output current", "额定输出电流"), "A", 10, 1, 0.0, 3000.0),
        R(3, T("Rated power", "额定功率"), "kW", 10, 1, 0.0, 3000.0),
        E(4, T("Run command source", "运行指令通道"), 0, RUN_CMD),
        E(5, T("Operating mode", "工作模式"), 0, [(0, "Constant output voltage", "恒压输出"), (1, "Constant output current", "恒流输出"), (2, "Battery charging (current, then voltage)", "电池充电（先恒流后恒压）"), (3, "Bidirectional DC-link support", "双向直流母线支撑")], attr=1),
        E(6, T("Start at power-on", "上电自启动"), 0, ONOFF),
        E(7, T("Parameter initialisation", "参数初始化"), 0, [(0, "No operation", "无操作"), (1, "Restore factory defaults", "恢复出厂参数"), (2, "Clear fault records", "清除故障记录")], attr=1),
    ])
    g1 = Group(1, T("Voltage and current control", "电压电流控制"), [
        Par(0, T("Output voltage reference", "输出电压给定"), MD, 1, 0, 1, 0, 1500, "V"),
        pct(1, T("Output current limit", "输出电流限幅"), 100.0, 0.0, 150.0),
        Par(2, T("Voltage loop gain", "电压环比例增益"), 2.00, 100, 0, 1, 0.01, 50.00),
        Par(3, T("Voltage loop integral time", "电压环积分时间"), 10.0, 10, 0, 1, 0.1, 500.0, "ms"),
        Par(4, T("Current loop gain", "电流环比例增益"), 0.50, 100, 0, 1, 0.01, 10.00),
        Par(5, T("Current loop integral time", "电流环积分时间"), 1.0, 10, 0, 1, 0.1, 100.0, "ms"),
        sec(6, T("Soft-start time", "软启动时间"), 2.0, 0.1, 60.0),
        Par(7, T("Switching frequency", "开关频率"), MD, 10, 1, 1, 1.0, 20.0, "kHz"),
    ])
    g2 = Group(2, T("Battery", "电池参数"), [
        Par(0, T("Boost charge voltage", "均充电压"), MD, 10, 0, 1, 0.0, 1500.0, "V"),
        Par(1, T("Float charge voltage", "浮充电压"), MD, 10, 0, 1, 0.0, ref(2, 0), "V"),
        Par(2, T("Minimum battery voltage", "电池最低电压"), MD, 10, 0, 1, 0.0, ref(2, 1), "V"),
        Par(3, T("Maximum charge current", "最大充电电流"), MD, 10, 0, 1, 0.0, 3000.0, "A"),
        Par(4, T("Maximum discharge current", "最大放电电流"), MD, 10, 0, 1, 0.0, 3000.0, "A"),
        pct(5, T("Boost-to-float current", "均浮充转换电流"), 5.0, 0.0, 50.0),
        Par(6, T("Temperature compensation", "温度补偿系数"), 0.0, -10, 0, 1, -10.0, 0.0, "mV/°C"),
    ])
    g10 = Group(10, T("Protection", "保护参数"), [
        pct(0, T("Output overvoltage trip", "输出过压保护点"), 115.0, 100.0, 130.0),
        pct(1, T("Input undervoltage trip", "输入欠压保护点"), 70.0, 40.0, 100.0),
        pct(2, T("Overcurrent trip", "过流保护点"), 150.0, 100.0, 250.0),
        Par(3, T("Heatsink trip temperature", "散热器跳闸温度"), 85, 1, 0, 1, 50, 110, "°C"),
        E(4, T("Insulation monitoring", "绝缘监测"), 1, ONOFF),
        Par(5, T("Insulation alarm level", "绝缘报警值"), 100, 1, 0, 1, 10, 1000, "kΩ"),
        Par(6, T("Fault auto-reset attempts", "故障自动复位次数"), 0, 1, 0, 1, 0, 10),
    ])
    g17 = Group(17, T("Monitoring", "监视参数"), [
        R(0, T("Input voltage", "输入电压"), "V", 1, 1, 0, 1500),
        R(1, T("Output voltage", "输出电压"), "V", 1, 1, 0, 1500),
        R(2, T("Output current", "输出电流"), "A", 10, 1, -3000.0, 3000.0, signed=True),
        R(3, T("Output power", "输出功率"), "kW", 10, 1, -3000.0, 3000.0, signed=True),
        R(4, T("Heatsink temperature", "散热器温度"), "°C", 10, 1, -40.0, 150.0, signed=True),
        R(5, T("Battery temperature", "电池温度"), "°C", 1, 1, -40, 100, signed=True),
        R(6, T("Status word", "状态字"), "-", 1, 2, 0, 65535),
        R(7, T("Fault code", "故障代码"), "-", 1, 1, 0, 255),
    ])
    recs = fault_records(9, faults)
    recs.pars = recs.pars[:3] + [
        R(3, T("Input voltage at current fault", "当前故障输入电压"), "V", 1, 1, 0, 1500),
        R(4, T("Output voltage at current fault", "当前故障输出电压"), "V", 1, 1, 0, 1500),
        R(5, T("Output current at current fault", "当前故障输出电流"), "A", 10, 1, -3000.0, 3000.0, signed=True),
        R(6, T("Heatsink temperature at current fault", "当前故障散热器温度"), "°C", 10, 1, -40.0, 150.0, signed=True)]
    return [g0, g1, g2, g_ghmi(7), recs, g10, drive.g_serial({}), g17, drive.g_ethernet({})]


DCDC_FAULTS = ["none", "ddc_ov", "ddc_uv", "dcdc_oc", "bat", "ins", "oh_hs", "igbt_u", "pre", "mc", "dcfuse",
               "ef", "ce", "eth", "eep", "cpu", "pof", "fan", "ite", "ver"]
