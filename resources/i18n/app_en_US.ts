<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BtListDlg</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RSSI</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to send mail!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to open attachment file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to connect to host!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to login!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open printer failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer init failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KeypadDlg</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>q</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>w</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>e</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>r</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>t</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>u</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>i</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>o</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>p</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>d</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>f</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>g</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>j</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>k</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>l</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>z</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>x</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>c</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>v</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>b</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>n</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>m</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>.?123</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MailDlg</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your email to see you result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainDialog</name>
    <message>
        <source>Please lower the ambient brightness to below 20</source>
        <translation>Please lower the ambient 
brightness to below 20</translation>
    </message>
    <message>
        <source>Please move the cross sign to the center</source>
        <translation>Please move the cross 
sign to the center</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>v0.0.4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter your name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Female</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Male</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Year-Month-Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Year</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Birthday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SPHL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SPH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SPHR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CYLL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CYL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CYLR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pass</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IPD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AXISL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AXIS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AXISR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wi-Fi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Factory Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screen Timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Referral</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time Zone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Machine ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Region</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pitch Calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sensor Calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance Calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arnold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arthur2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Matta/Silbert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sensitivity: 98% specificity: 68%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Indication of source: J AAPOS. 2008; 12:490-492</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In regions/countries where these is universal healthcare, you can choose</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the &quot;Matta/Silbert&quot;. It may be beneficial to optimise sensitivity, so that </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>more children enter into optometry care and few problems are missed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sensitivity: 73% specificity: 92%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Indication of source: J AAPOS. 2011; 15:551-555</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In regions where resources are scarce, you can choose the &quot;Arthur2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It may be more cost effective to target high specificity to minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>false referrals.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sensitivity: 92% specificity: 90%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arnold is best at maximizing sensitivity and specificity for the latest AAPOS </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>referral criteria.You can choose “Arnold” for routine check.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screening
results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ChangeTime Zone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the time zone where the device is located</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 Minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ScreenTimeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto-Poweroff</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto-Timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the auto timeout and auto power off time you desire.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the ID of the printer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter printer ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Test Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BT Printer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product Model: 7T-Q52</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>V1.0.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>America</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>India</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>China</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Wi-Fi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brightness </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AUTO OFF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please Input Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date is not valid!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low Battery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>20% battery remaining</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AUTO ON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vedio File Open Failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>N/A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Record Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open File Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save File Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select ONE record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network is not ready!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email Address not set!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data is processing,please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The pupil image has been sent to your email.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data processing failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Printer ID Config!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect to Printer Failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Name cannot be empry!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Name cannot contain &quot;,&quot; or &quot;|&quot;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera Open Failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The text may not contain &quot;|&quot; or a line break.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File is downloading, Please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect to Network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect Failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect to the unsafe network?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version List File Download Failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong Password!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WiFi Printer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+01: European Central Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+02: Eastern European Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+03: Eastern African Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+04: Near East Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+05: Pakistan Lahore Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+5.5: Indian Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+06: Bangladesh Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+07: Vietnam Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+08: China Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+09: Japan Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+10: Australia Eastern Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+11: Solomon Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+12: New Zealand Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-01: Central African Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-02: Noronha Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-03: Brazil Eastern Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-04: Virgin Islands Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-05: Eastern Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-06: Central Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-07: Mountain Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-08: Pacific Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-09: Alaska Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-10: Hawaii Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-11: Midway Islands Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+00: Universal Coordinated Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 Minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 Minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 Minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 Hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Matta</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No New Version!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System Update Success!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System Update Failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version Check Failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Update</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MsgDialog</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Messge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Middle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NumKeypadDlg</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>9</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProgressDlg</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0%</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TimeDlg</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 Minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 Minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 Minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 Minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 Hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UploadDlg</name>
    <message>
        <source>Data is processing, Please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File is downloading, Please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is printing, Please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version checking, Please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending Result, Please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mail is Sending, Please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0%</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WifiPwdDlg</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZoneDlg</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+00: Universal Coordinated Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+01: European Central Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+02: Eastern European Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+03: Eastern African Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+04: Near East Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+05: Pakistan Lahore Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+5.5: Indian Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+06: Bangladesh Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+07: Vietnam Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+08: China Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+09: Japan Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+10: Australia Eastern Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+11: Solomon Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC+12: New Zealand Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-01: Central African Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-02: Noronha Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-03: Brazil Eastern Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-04: Virgin Islands Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-05: Eastern Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-06: Central Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-07: Mountain Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-08: Pacific Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-09: Alaska Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-10: Hawaii Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC-11: Midway Islands Time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>versiondlg</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch to Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version Check Failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System Switch Success!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System Switch Failed!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
