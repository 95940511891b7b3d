<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BtListDlg</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>RSSI</source>
        <translation>信号</translation>
    </message>
</context>
<context>
    <name>FirmwareUpgrader</name>
    <message>
        <source>New version available: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current version is up to date</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GData</name>
    <message>
        <source>Fail</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>Open printer failed</source>
        <translation>打开打印机失败</translation>
    </message>
    <message>
        <source>Printer init failed</source>
        <translation>打印机初始化失败</translation>
    </message>
    <message>
        <source>Failed to connect to host!</source>
        <translation>连接主机失败！</translation>
    </message>
    <message>
        <source>Failed to login!</source>
        <translation>登陆失败！</translation>
    </message>
    <message>
        <source>Failed to send mail!</source>
        <translation>发送邮件失败！</translation>
    </message>
    <message>
        <source>Failed to open attachment file</source>
        <translation>打开附件文件失败</translation>
    </message>
</context>
<context>
    <name>KeypadDlg</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>q</source>
        <translation>q</translation>
    </message>
    <message>
        <source>w</source>
        <translation>w</translation>
    </message>
    <message>
        <source>e</source>
        <translation>e</translation>
    </message>
    <message>
        <source>r</source>
        <translation>r</translation>
    </message>
    <message>
        <source>t</source>
        <translation>t</translation>
    </message>
    <message>
        <source>y</source>
        <translation>y</translation>
    </message>
    <message>
        <source>u</source>
        <translation>u</translation>
    </message>
    <message>
        <source>i</source>
        <translation>i</translation>
    </message>
    <message>
        <source>o</source>
        <translation>o</translation>
    </message>
    <message>
        <source>p</source>
        <translation>p</translation>
    </message>
    <message>
        <source>a</source>
        <translation>a</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>d</source>
        <translation>d</translation>
    </message>
    <message>
        <source>f</source>
        <translation>f</translation>
    </message>
    <message>
        <source>g</source>
        <translation>g</translation>
    </message>
    <message>
        <source>h</source>
        <translation>h</translation>
    </message>
    <message>
        <source>j</source>
        <translation>j</translation>
    </message>
    <message>
        <source>k</source>
        <translation>k</translation>
    </message>
    <message>
        <source>l</source>
        <translation>l</translation>
    </message>
    <message>
        <source>z</source>
        <translation>z</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
    <message>
        <source>c</source>
        <translation>c</translation>
    </message>
    <message>
        <source>v</source>
        <translation>v</translation>
    </message>
    <message>
        <source>b</source>
        <translation>b</translation>
    </message>
    <message>
        <source>n</source>
        <translation>n</translation>
    </message>
    <message>
        <source>m</source>
        <translation>m</translation>
    </message>
    <message>
        <source>.?123</source>
        <translation>.?123</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>空格</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>回车</translation>
    </message>
</context>
<context>
    <name>MailDlg</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Enter your email to see you result</source>
        <translation>输入邮箱以接收结果</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
</context>
<context>
    <name>MainDialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>v0.0.4</source>
        <translation>v0.0.4</translation>
    </message>
    <message>
        <source>Please enter your name</source>
        <translation>请输入姓名</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>女</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>男</translation>
    </message>
    <message>
        <source>Year-Month-Date</source>
        <translation>年-月-日</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>年</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>月</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>日</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Birthday</source>
        <translation>出生日期</translation>
    </message>
    <message>
        <source>Refer</source>
        <translation>转诊</translation>
    </message>
    <message>
        <source>SPHL</source>
        <translation>SPHL</translation>
    </message>
    <message>
        <source>SPH</source>
        <translation>SPH</translation>
    </message>
    <message>
        <source>SPHR</source>
        <translation>SPHR</translation>
    </message>
    <message>
        <source>CYLL</source>
        <translation>CYLL</translation>
    </message>
    <message>
        <source>CYL</source>
        <translation>CYL</translation>
    </message>
    <message>
        <source>CYLR</source>
        <translation>CYLR</translation>
    </message>
    <message>
        <source>Pass</source>
        <translation>通过</translation>
    </message>
    <message>
        <source>IPD</source>
        <translation>IPD</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>PD</source>
        <translation>PD</translation>
    </message>
    <message>
        <source>OD</source>
        <translation>OD</translation>
    </message>
    <message>
        <source>OS</source>
        <translation>OS</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>AXISL</source>
        <translation>AXISL</translation>
    </message>
    <message>
        <source>AXIS</source>
        <translation>AXIS</translation>
    </message>
    <message>
        <source>AXISR</source>
        <translation>AXISR</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Wi-Fi</source>
        <translation>无线网络</translation>
    </message>
    <message>
        <source>Factory Settings</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>Screen Timeout</source>
        <translation>屏幕超时</translation>
    </message>
    <message>
        <source>Referral</source>
        <translation>转诊标准</translation>
    </message>
    <message>
        <source>Time Zone</source>
        <translation>时区</translation>
    </message>
    <message>
        <source>System Update</source>
        <translation>系统更新</translation>
    </message>
    <message>
        <source>Machine ID</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>地区</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Pitch Calibration</source>
        <translation>俯仰角校准</translation>
    </message>
    <message>
        <source>Sensor Calibration</source>
        <translation>传感器校准</translation>
    </message>
    <message>
        <source>Distance Calibration</source>
        <translation>距离校准</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Email Address</source>
        <translation>邮箱地址</translation>
    </message>
    <message>
        <source>Video Export</source>
        <translation>视频导出</translation>
    </message>
    <message>
        <source>Arnold</source>
        <translation>Arnold</translation>
    </message>
    <message>
        <source>Arthur2</source>
        <translation>Arthur2</translation>
    </message>
    <message>
        <source>Matta/Silbert</source>
        <translation>Matta/Silbert</translation>
    </message>
    <message>
        <source>sensitivity: 98% specificity: 68%</source>
        <translation>灵敏度：98%&#x3000;特异度：68%</translation>
    </message>
    <message>
        <source>Indication of source: J AAPOS. 2008; 12:490-492</source>
        <translation>来源：J AAPOS. 2008; 12:490-492</translation>
    </message>
    <message>
        <source>In regions/countries where these is universal healthcare, you can choose</source>
        <translation>在实行全民医保的国家或地区，可选择“Matta/Silbert”。</translation>
    </message>
    <message>
        <source>the &quot;Matta/Silbert&quot;. It may be beneficial to optimise sensitivity, so that </source>
        <translation>侧重灵敏度有助于让更多儿童及时接受视光诊治，</translation>
    </message>
    <message>
        <source>more children enter into optometry care and few problems are missed.</source>
        <translation>减少漏诊。</translation>
    </message>
    <message>
        <source>sensitivity: 73% specificity: 92%</source>
        <translation>灵敏度：73%&#x3000;特异度：92%</translation>
    </message>
    <message>
        <source>Indication of source: J AAPOS. 2011; 15:551-555</source>
        <translation>来源：J AAPOS. 2011; 15:551-555</translation>
    </message>
    <message>
        <source>In regions where resources are scarce, you can choose the &quot;Arthur2&quot;.</source>
        <translation>在医疗资源匮乏的地区，可选择“Arthur2”。</translation>
    </message>
    <message>
        <source>It may be more cost effective to target high specificity to minimize</source>
        <translation>侧重特异度更为经济，可减少不必要的转诊。</translation>
    </message>
    <message>
        <source>false referrals.</source>
        <translation> </translation>
    </message>
    <message>
        <source>sensitivity: 92% specificity: 90%</source>
        <translation>灵敏度：92%&#x3000;特异度：90%</translation>
    </message>
    <message>
        <source>Arnold is best at maximizing sensitivity and specificity for the latest AAPOS </source>
        <translation>按最新的AAPOS转诊标准，“Arnold”的灵敏度和特异度</translation>
    </message>
    <message>
        <source>referral criteria.You can choose “Arnold” for routine check.</source>
        <translation>俱佳，常规筛查可选择“Arnold”。</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Screening
results</source>
        <translation>筛查结果</translation>
    </message>
    <message>
        <source>ChangeTime Zone</source>
        <translation>更改时区</translation>
    </message>
    <message>
        <source>Select the time zone where the device is located</source>
        <translation>请选择设备所在地的时区</translation>
    </message>
    <message>
        <source>Zone</source>
        <translation>时区</translation>
    </message>
    <message>
        <source>1 Minute</source>
        <translation>1分钟</translation>
    </message>
    <message>
        <source>ScreenTimeout</source>
        <translation>屏幕超时</translation>
    </message>
    <message>
        <source>Auto-Poweroff</source>
        <translation>自动关机</translation>
    </message>
    <message>
        <source>Auto-Timeout</source>
        <translation>自动息屏</translation>
    </message>
    <message>
        <source>Choose the auto timeout and auto power off time you desire.</source>
        <translation>请选择自动息屏和自动关机的时间。</translation>
    </message>
    <message>
        <source>Enter the ID of the printer</source>
        <translation>请输入打印机编号</translation>
    </message>
    <message>
        <source>Please enter printer ID</source>
        <translation>请输入打印机编号</translation>
    </message>
    <message>
        <source>Print Test Page</source>
        <translation>打印测试页</translation>
    </message>
    <message>
        <source>BT Printer</source>
        <translation>蓝牙打印机</translation>
    </message>
    <message>
        <source>Product Model: 7T-Q52</source>
        <translation>产品型号： 7T-Q52</translation>
    </message>
    <message>
        <source>V1.0.0</source>
        <translation>V1.0.0</translation>
    </message>
    <message>
        <source>America</source>
        <translation>美国</translation>
    </message>
    <message>
        <source>India</source>
        <translation>印度</translation>
    </message>
    <message>
        <source>China</source>
        <translation>中国</translation>
    </message>
    <message>
        <source>Select Server</source>
        <translation>选择服务器</translation>
    </message>
    <message>
        <source>Select Language</source>
        <translation>选择语言</translation>
    </message>
    <message>
        <source>Select Wi-Fi</source>
        <translation>选择无线网络</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>距离</translation>
    </message>
    <message>
        <source>Brightness </source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>DR</source>
        <translation>DR</translation>
    </message>
    <message>
        <source>AUTO OFF</source>
        <translation>手动</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>俯仰</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>Please Input Email</source>
        <translation>请输入邮箱</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Date is not valid!</source>
        <translation>日期无效！</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Low Battery</source>
        <translation>电量低</translation>
    </message>
    <message>
        <source>20% battery remaining</source>
        <translation>剩余电量20%</translation>
    </message>
    <message>
        <source>Power Off</source>
        <translation>关机</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>No</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Please lower the ambient brightness to below 20</source>
        <translation>请将环境亮度
调低至20以下</translation>
    </message>
    <message>
        <source>Please move the cross sign to the center</source>
        <translation>请将十字标志
移至中心位置</translation>
    </message>
    <message>
        <source>AUTO ON</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/A</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 Hour</source>
        <translation>1小时</translation>
    </message>
    <message>
        <source>10 Minutes</source>
        <translation>10分钟</translation>
    </message>
    <message>
        <source>30 Minutes</source>
        <translation>30分钟</translation>
    </message>
    <message>
        <source>5 Minutes</source>
        <translation>5分钟</translation>
    </message>
    <message>
        <source>Camera Open Failed!</source>
        <translation>摄像头打开失败！</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Connect Failed!</source>
        <translation>连接失败！</translation>
    </message>
    <message>
        <source>Connect to Network</source>
        <translation>连接网络</translation>
    </message>
    <message>
        <source>Connect to Printer Failed!</source>
        <translation>连接打印机失败！</translation>
    </message>
    <message>
        <source>Connect to the unsafe network?</source>
        <translation>连接到不安全的网络？</translation>
    </message>
    <message>
        <source>Data is processing,please wait...</source>
        <translation>数据处理中，请稍候…</translation>
    </message>
    <message>
        <source>Data processing failed: %1</source>
        <translation>数据处理失败：%1</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Delete Failed!</source>
        <translation>删除失败！</translation>
    </message>
    <message>
        <source>Delete Records</source>
        <translation>删除记录</translation>
    </message>
    <message>
        <source>Email Address not set!</source>
        <translation>未设置邮箱地址！</translation>
    </message>
    <message>
        <source>File is downloading, Please wait...</source>
        <translation>文件下载中，请稍候…</translation>
    </message>
    <message>
        <source>Matta</source>
        <translation>Matta</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Network is not ready!</source>
        <translation>网络未就绪！</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>从不</translation>
    </message>
    <message>
        <source>No New Version!</source>
        <translation>已是最新版本！</translation>
    </message>
    <message>
        <source>No Printer ID Config!</source>
        <translation>未设置打印机编号！</translation>
    </message>
    <message>
        <source>No Record Selected</source>
        <translation>未选择记录</translation>
    </message>
    <message>
        <source>Not Saved</source>
        <translation>未保存</translation>
    </message>
    <message>
        <source>Open File Error</source>
        <translation>打开文件出错</translation>
    </message>
    <message>
        <source>Please select ONE record</source>
        <translation>请只选择一条记录</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Save File Error</source>
        <translation>保存文件出错</translation>
    </message>
    <message>
        <source>Stop Update</source>
        <translation>停止更新</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>System Update Failed!</source>
        <translation>系统更新失败！</translation>
    </message>
    <message>
        <source>System Update Success!</source>
        <translation>系统更新成功！</translation>
    </message>
    <message>
        <source>The pupil image has been sent to your email.</source>
        <translation>瞳孔图像已发送到您的邮箱。</translation>
    </message>
    <message>
        <source>The text may not contain &quot;|&quot; or a line break.</source>
        <translation>文本不能包含“|”或换行。</translation>
    </message>
    <message>
        <source>UTC+00: Universal Coordinated Time</source>
        <translation>UTC+00: 协调世界时</translation>
    </message>
    <message>
        <source>UTC+01: European Central Time</source>
        <translation>UTC+01: 欧洲中部时间</translation>
    </message>
    <message>
        <source>UTC+02: Eastern European Time</source>
        <translation>UTC+02: 东欧时间</translation>
    </message>
    <message>
        <source>UTC+03: Eastern African Time</source>
        <translation>UTC+03: 东非时间</translation>
    </message>
    <message>
        <source>UTC+04: Near East Time</source>
        <translation>UTC+04: 近东时间</translation>
    </message>
    <message>
        <source>UTC+05: Pakistan Lahore Time</source>
        <translation>UTC+05: 巴基斯坦拉合尔时间</translation>
    </message>
    <message>
        <source>UTC+06: Bangladesh Standard Time</source>
        <translation>UTC+06: 孟加拉国标准时间</translation>
    </message>
    <message>
        <source>UTC+07: Vietnam Standard Time</source>
        <translation>UTC+07: 越南标准时间</translation>
    </message>
    <message>
        <source>UTC+08: China Standard Time</source>
        <translation>UTC+08: 中国标准时间</translation>
    </message>
    <message>
        <source>UTC+09: Japan Standard Time</source>
        <translation>UTC+09: 日本标准时间</translation>
    </message>
    <message>
        <source>UTC+10: Australia Eastern Time</source>
        <translation>UTC+10: 澳大利亚东部时间</translation>
    </message>
    <message>
        <source>UTC+11: Solomon Standard Time</source>
        <translation>UTC+11: 所罗门群岛标准时间</translation>
    </message>
    <message>
        <source>UTC+12: New Zealand Standard Time</source>
        <translation>UTC+12: 新西兰标准时间</translation>
    </message>
    <message>
        <source>UTC+5.5: Indian Standard Time</source>
        <translation>UTC+5.5: 印度标准时间</translation>
    </message>
    <message>
        <source>UTC-01: Central African Time</source>
        <translation>UTC-01: 中非时间</translation>
    </message>
    <message>
        <source>UTC-02: Noronha Standard Time</source>
        <translation>UTC-02: 诺罗尼亚标准时间</translation>
    </message>
    <message>
        <source>UTC-03: Brazil Eastern Time</source>
        <translation>UTC-03: 巴西东部时间</translation>
    </message>
    <message>
        <source>UTC-04: Virgin Islands Time</source>
        <translation>UTC-04: 维尔京群岛时间</translation>
    </message>
    <message>
        <source>UTC-05: Eastern Standard Time</source>
        <translation>UTC-05: 美国东部标准时间</translation>
    </message>
    <message>
        <source>UTC-06: Central Standard Time</source>
        <translation>UTC-06: 美国中部标准时间</translation>
    </message>
    <message>
        <source>UTC-07: Mountain Standard Time</source>
        <translation>UTC-07: 美国山地标准时间</translation>
    </message>
    <message>
        <source>UTC-08: Pacific Standard Time</source>
        <translation>UTC-08: 太平洋标准时间</translation>
    </message>
    <message>
        <source>UTC-09: Alaska Standard Time</source>
        <translation>UTC-09: 阿拉斯加标准时间</translation>
    </message>
    <message>
        <source>UTC-10: Hawaii Standard Time</source>
        <translation>UTC-10: 夏威夷标准时间</translation>
    </message>
    <message>
        <source>UTC-11: Midway Islands Time</source>
        <translation>UTC-11: 中途岛时间</translation>
    </message>
    <message>
        <source>User Name cannot be empry!</source>
        <translation>姓名不能为空！</translation>
    </message>
    <message>
        <source>User Name cannot contain &quot;,&quot; or &quot;|&quot;!</source>
        <translation>姓名不能包含“,”或“|”！</translation>
    </message>
    <message>
        <source>Vedio File Open Failed!</source>
        <translation>视频文件打开失败！</translation>
    </message>
    <message>
        <source>Version Check Failed!</source>
        <translation>版本检查失败！</translation>
    </message>
    <message>
        <source>Version List File Download Failed!</source>
        <translation>版本列表下载失败！</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>版本：%1</translation>
    </message>
    <message>
        <source>Waiting...</source>
        <translation>请稍候…</translation>
    </message>
    <message>
        <source>WiFi Printer</source>
        <translation>无线打印机</translation>
    </message>
    <message>
        <source>Wrong Password!</source>
        <translation>密码错误！</translation>
    </message>
</context>
<context>
    <name>MsgDialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>Messge</source>
        <translation>消息</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右</translation>
    </message>
</context>
<context>
    <name>NumKeypadDlg</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
</context>
<context>
    <name>ProgressDlg</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>0%</source>
        <translation>0%</translation>
    </message>
</context>
<context>
    <name>TimeDlg</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>1 Minute</source>
        <translation>1分钟</translation>
    </message>
    <message>
        <source>5 Minutes</source>
        <translation>5分钟</translation>
    </message>
    <message>
        <source>10 Minutes</source>
        <translation>10分钟</translation>
    </message>
    <message>
        <source>30 Minutes</source>
        <translation>30分钟</translation>
    </message>
    <message>
        <source>1 Hour</source>
        <translation>1小时</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>从不</translation>
    </message>
</context>
<context>
    <name>UploadDlg</name>
    <message>
        <source>Data is processing, Please wait...</source>
        <translation>数据处理中，请稍候…</translation>
    </message>
    <message>
        <source>File is downloading, Please wait...</source>
        <translation>文件下载中，请稍候…</translation>
    </message>
    <message>
        <source>It is printing, Please wait...</source>
        <translation>正在打印，请稍候…</translation>
    </message>
    <message>
        <source>Version checking, Please wait...</source>
        <translation>正在检查版本，请稍候…</translation>
    </message>
    <message>
        <source>Sending Result, Please wait...</source>
        <translation>正在发送结果，请稍候…</translation>
    </message>
    <message>
        <source>Mail is Sending, Please wait...</source>
        <translation>邮件发送中，请稍候…</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>0%</source>
        <translation>0%</translation>
    </message>
</context>
<context>
    <name>WifiPwdDlg</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Enter Password</source>
        <translation>输入密码</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
</context>
<context>
    <name>ZoneDlg</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>UTC+00: Universal Coordinated Time</source>
        <translation>UTC+00: 协调世界时</translation>
    </message>
    <message>
        <source>UTC+01: European Central Time</source>
        <translation>UTC+01: 欧洲中部时间</translation>
    </message>
    <message>
        <source>UTC+02: Eastern European Time</source>
        <translation>UTC+02: 东欧时间</translation>
    </message>
    <message>
        <source>UTC+03: Eastern African Time</source>
        <translation>UTC+03: 东非时间</translation>
    </message>
    <message>
        <source>UTC+04: Near East Time</source>
        <translation>UTC+04: 近东时间</translation>
    </message>
    <message>
        <source>UTC+05: Pakistan Lahore Time</source>
        <translation>UTC+05: 巴基斯坦拉合尔时间</translation>
    </message>
    <message>
        <source>UTC+5.5: Indian Standard Time</source>
        <translation>UTC+5.5: 印度标准时间</translation>
    </message>
    <message>
        <source>UTC+06: Bangladesh Standard Time</source>
        <translation>UTC+06: 孟加拉国标准时间</translation>
    </message>
    <message>
        <source>UTC+07: Vietnam Standard Time</source>
        <translation>UTC+07: 越南标准时间</translation>
    </message>
    <message>
        <source>UTC+08: China Standard Time</source>
        <translation>UTC+08: 中国标准时间</translation>
    </message>
    <message>
        <source>UTC+09: Japan Standard Time</source>
        <translation>UTC+09: 日本标准时间</translation>
    </message>
    <message>
        <source>UTC+10: Australia Eastern Time</source>
        <translation>UTC+10: 澳大利亚东部时间</translation>
    </message>
    <message>
        <source>UTC+11: Solomon Standard Time</source>
        <translation>UTC+11: 所罗门群岛标准时间</translation>
    </message>
    <message>
        <source>UTC+12: New Zealand Standard Time</source>
        <translation>UTC+12: 新西兰标准时间</translation>
    </message>
    <message>
        <source>UTC-01: Central African Time</source>
        <translation>UTC-01: 中非时间</translation>
    </message>
    <message>
        <source>UTC-02: Noronha Standard Time</source>
        <translation>UTC-02: 诺罗尼亚标准时间</translation>
    </message>
    <message>
        <source>UTC-03: Brazil Eastern Time</source>
        <translation>UTC-03: 巴西东部时间</translation>
    </message>
    <message>
        <source>UTC-04: Virgin Islands Time</source>
        <translation>UTC-04: 维尔京群岛时间</translation>
    </message>
    <message>
        <source>UTC-05: Eastern Standard Time</source>
        <translation>UTC-05: 美国东部标准时间</translation>
    </message>
    <message>
        <source>UTC-06: Central Standard Time</source>
        <translation>UTC-06: 美国中部标准时间</translation>
    </message>
    <message>
        <source>UTC-07: Mountain Standard Time</source>
        <translation>UTC-07: 美国山地标准时间</translation>
    </message>
    <message>
        <source>UTC-08: Pacific Standard Time</source>
        <translation>UTC-08: 太平洋标准时间</translation>
    </message>
    <message>
        <source>UTC-09: Alaska Standard Time</source>
        <translation>UTC-09: 阿拉斯加标准时间</translation>
    </message>
    <message>
        <source>UTC-10: Hawaii Standard Time</source>
        <translation>UTC-10: 夏威夷标准时间</translation>
    </message>
    <message>
        <source>UTC-11: Midway Islands Time</source>
        <translation>UTC-11: 中途岛时间</translation>
    </message>
</context>
<context>
    <name>versiondlg</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Switch to Version</source>
        <translation>切换版本</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Version Check Failed!</source>
        <translation>版本检查失败！</translation>
    </message>
    <message>
        <source>Switch to %1</source>
        <translation>切换到 %1</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>No</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>System Switch Success!</source>
        <translation>系统切换成功！</translation>
    </message>
    <message>
        <source>System Switch Failed!</source>
        <translation>系统切换失败！</translation>
    </message>
</context>
</TS>
