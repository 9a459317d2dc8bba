<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Lumivex</name>
    <message>
        <source>%1 × %2</source>
        <comment>a video size</comment>
        <translation>%1x%2</translation>
    </message>
    <message>
        <source>X（第一个字段）</source>
        <translation>X (the first field)</translation>
    </message>
    <message>
        <source>Y（第二个字段）</source>
        <translation>Y (the second field)</translation>
    </message>
    <message>
        <source>速度（第三个字段）</source>
        <translation>speed (the third field)</translation>
    </message>
    <message>
        <source>缩放（第四个字段）</source>
        <translation>zoom (the fourth field)</translation>
    </message>
    <message>
        <source>停顿（第五个字段）</source>
        <translation>pause (the fifth field)</translation>
    </message>
    <message>
        <source>节点列表中至少需要两个节点才能导出视频。</source>
        <translation>the node list needs at least two nodes</translation>
    </message>
    <message>
        <source>节点列表超过%1行。</source>
        <translation>the node list has more than %1 lines</translation>
    </message>
    <message>
        <source>节点%1的速度无法使用（应为1到10）。</source>
        <translation>line %2: the speed (the third field) gives no timer interval (use 1 to 10)</translation>
    </message>
    <message>
        <source>节点%1与前一节点位置相同。</source>
        <translation>line %2 is at the same place as the line before it</translation>
    </message>
    <message>
        <source>节点%1与前一节点相距太近，距离舍入后为零。</source>
        <translation>line %2 is so near the line before it that the distance between them rounds to zero</translation>
    </message>
    <message>
        <source>节点%1处的路径超出了位置范围。</source>
        <comment>a field of the node</comment>
        <translation>line %2: %3 is out of the range of positions</translation>
    </message>
    <message>
        <source>节点%1处的路径超出了位置范围。</source>
        <comment>the path to the node</comment>
        <translation>the path to line %2 leaves the range of positions</translation>
    </message>
    <message>
        <source>通往节点%1的路径无法继续：离画面太远，一步移动不了图像。</source>
        <translation>the path to line %2 cannot go on: that far from the frame one step is too small to move the picture</translation>
    </message>
    <message>
        <source>移动时间超过一小时。</source>
        <translation>the pan lasts longer than one hour</translation>
    </message>
    <message>
        <source>节点%1的缩放无法使用（应为%3到%4）。</source>
        <translation>line %2: the zoom (the fourth field) is no factor from %3 to %4</translation>
    </message>
    <message>
        <source>节点%1的停顿无法使用（应为0到%3毫秒）。</source>
        <translation>line %2: the pause (the fifth field) is no time from 0 to %3 milliseconds</translation>
    </message>
    <message>
        <source>节点列表有误。</source>
        <translation>the node list is faulty</translation>
    </message>
    <message>
        <source>视频编码器在%1下至少需要%2内存，超过导出可用的%3中留给编码器的%4。请选择%5或更小的视频尺寸。</source>
        <translation>the video encoder (%6) needs at least %2 of memory at %1 at its leanest (one thread, its least lookahead), more than its %4 of the %3 an export may use; %5 works (--size %5)</translation>
    </message>
    <message>
        <source>此路径经过的图像部分（%1）和视频帧（%2）在%3下需要%4内存，超过导出可用于图像和帧的%5。请选择%6或更小的视频尺寸。</source>
        <translation>the part of the picture this pan shows (%1) and the frames (%2) need %4 of memory at %3, more than the %5 an export may use for the picture and its frames; %6 works (--size %6)</translation>
    </message>
    <message>
        <source>仅视频帧在%3下就需要%4内存，超过导出可用于图像和帧的%5。请选择%6或更小的视频尺寸。</source>
        <translation>the frames alone need %4 of memory at %3, more than the %5 an export may use for the picture and its frames; %6 works (--size %6)</translation>
    </message>
    <message>
        <source>请先装载一幅图像，再导出视频。</source>
        <translation>no picture is loaded</translation>
    </message>
    <message>
        <source>找不到图像文件：%1</source>
        <translation>picture not found: %1</translation>
    </message>
    <message>
        <source>“%1”是文件夹，不是图像文件。</source>
        <translation>the picture %1 is a folder, not a file</translation>
    </message>
    <message>
        <source>“%1”是管道，不是图像文件。</source>
        <translation>the picture %1 is a pipe, not a file</translation>
    </message>
    <message>
        <source>“%1”是套接字，不是图像文件。</source>
        <translation>the picture %1 is a socket, not a file</translation>
    </message>
    <message>
        <source>“%1”是设备，不是图像文件。</source>
        <translation>the picture %1 is a device, not a file</translation>
    </message>
    <message>
        <source>图像文件不完整：%1</source>
        <translation>the picture %1 is cut short: the file ends before the picture does</translation>
    </message>
    <message>
        <source>无法打开图像文件：%1</source>
        <translation>cannot open the picture %1: it cannot be read</translation>
    </message>
    <message>
        <source>无法读取图像文件：%1</source>
        <translation>cannot decode the picture %1</translation>
    </message>
    <message>
        <source>图像文件在装载后被修改，请重新装载：%1</source>
        <translation>the picture file %1 changed since it was loaded; load it again</translation>
    </message>
    <message>
        <source>图像过大（最大%2像素）：%1</source>
        <translation>the picture %1 is too large to load (at most %2 pixels)</translation>
    </message>
    <message>
        <source>%1 × %2</source>
        <comment>the largest picture</comment>
        <translation>%1 x %2</translation>
    </message>
    <message>
        <source>%1</source>
        <comment>a fault of the node list</comment>
        <translation>faulty node list: %1</translation>
    </message>
    <message>
        <source>不能导出到“%1”：这会替换已装载的图像“%2”。请选择其他名称或文件夹。</source>
        <translation>will not write %1: that would overwrite %2, which this export reads</translation>
    </message>
    <message>
        <source>文件夹%1正被另一次导出使用，请稍后再试或选择其他文件夹。</source>
        <translation>the folder %1 is in use by another export</translation>
    </message>
    <message>
        <source>GIF动画每秒最多%1帧，无法以每秒%2帧导出；请选择较低的帧率或MP4格式。</source>
        <translation>a GIF runs at %1 frames per second at most, not %2 (GIF delays are whole hundredths of a second); choose a lower --fps or MP4</translation>
    </message>
    <message>
        <source>无法写入%1（%2），请选择其他文件夹。</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>磁盘空间不足，无法写完%1（%2）。</source>
        <translation>no room left to write %1 (%2)</translation>
    </message>
    <message>
        <source>写入%1时出错（%2）。</source>
        <translation>writing %1 failed: %2</translation>
    </message>
    <message>
        <source>视频编码出错（%1）。</source>
        <translation>the video encoder failed: %1</translation>
    </message>
    <message>
        <source>无法导出%1的视频。</source>
        <translation>cannot make a video of %1: %2</translation>
    </message>
    <message>
        <source>视频质量（CRF）应为%1到%2的整数，而不是%3。</source>
        <translation>the quality (--crf) must be a whole number from %1 (best) to %2, not %3</translation>
    </message>
    <message>
        <source>无法读取配乐文件：%1（%2）</source>
        <translation>cannot use the music file %1: %2</translation>
    </message>
    <message>
        <source>导出已取消。</source>
        <translation>export cancelled</translation>
    </message>
    <message>
        <source>导出失败。</source>
        <translation>export failed</translation>
    </message>
    <message>
        <source>请选择一个图像</source>
        <translation>Choose a picture</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>结束</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>设置速度为：3</source>
        <translation>Speed: 3</translation>
    </message>
    <message>
        <source>画面尺寸选择</source>
        <translation>Frame size</translation>
    </message>
    <message>
        <source>移动节点速度列表</source>
        <translation>Node list</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>常速</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>高速</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>导出视频</source>
        <translation>Export video</translation>
    </message>
    <message>
        <source>缩小大图以显示全图</source>
        <translation>Shrink to show whole</translation>
    </message>
    <message>
        <source>从下一次装载起生效：过大的图像将缩小以显示全图</source>
        <translation>Takes effect from the next load: a picture too large is shrunk to show it whole</translation>
    </message>
    <message>
        <source>图像只显示了左上部分：勾选此项并重新装载可显示全图</source>
        <translation>Only the top-left part of the picture is shown: check this and load it again to show it whole</translation>
    </message>
    <message>
        <source>已装载文件：%1</source>
        <translation>Loaded: %1</translation>
    </message>
    <message>
        <source>无法装载文件：%1（%2）</source>
        <translation>Cannot load %1 (%2)</translation>
    </message>
    <message>
        <source>无法解码</source>
        <translation>cannot decode it</translation>
    </message>
    <message>
        <source>不是图像文件：是文件夹</source>
        <translation>not a picture file: a folder</translation>
    </message>
    <message>
        <source>不是图像文件：是设备</source>
        <translation>not a picture file: a device</translation>
    </message>
    <message>
        <source>不是图像文件：是管道</source>
        <translation>not a picture file: a pipe</translation>
    </message>
    <message>
        <source>不是图像文件：是套接字</source>
        <translation>not a picture file: a socket</translation>
    </message>
    <message>
        <source>，最大%1 × %1像素</source>
        <translation>, at most %1 × %1 pixels</translation>
    </message>
    <message>
        <source>找不到文件</source>
        <translation>file not found</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>cannot read the file</translation>
    </message>
    <message>
        <source>不是支持的图像格式</source>
        <translation>not a picture format that can be read</translation>
    </message>
    <message>
        <source>文件已损坏</source>
        <translation>the file is damaged</translation>
    </message>
    <message>
        <source>文件不完整</source>
        <translation>the file is incomplete</translation>
    </message>
    <message>
        <source>图像过大</source>
        <translation>picture too large</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>设置速度为：%1</source>
        <translation>Speed: %1</translation>
    </message>
    <message>
        <source>距离下一节点还有%1像素</source>
        <translation>%1 pixels to the next node</translation>
    </message>
    <message>
        <source>文件夹“%1”中已有帧图像，要替换它们吗？</source>
        <translation>The folder “%1” already holds frames. Replace them?</translation>
    </message>
    <message>
        <source>“%1”已存在。
要替换它吗？</source>
        <translation>“%1” already exists.
Replace it?</translation>
    </message>
    <message>
        <source>正在导出视频……</source>
        <translation>Exporting the video…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>正在导出视频：第%1帧，共%2帧</source>
        <translation>Exporting the video: frame %1 of %2</translation>
    </message>
    <message>
        <source>视频已导出：%1（%2帧，每秒%3帧）</source>
        <translation>Video exported: %1 (%2 frames, %3 frames per second)</translation>
    </message>
    <message>
        <source>
播放在此提前结束：</source>
        <translation>
Playback ends early here: </translation>
    </message>
    <message>
        <source>帧率：</source>
        <translation>Frame rate:</translation>
    </message>
    <message>
        <source>%1 帧/秒</source>
        <translation>%1 fps</translation>
    </message>
    <message>
        <source>视频尺寸：</source>
        <translation>Video size:</translation>
    </message>
    <message>
        <source>%1 × %2</source>
        <translation>%1 × %2</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>（画面尺寸）</source>
        <translation> (the frame&apos;s size)</translation>
    </message>
    <message>
        <source>质量：</source>
        <translation>Quality:</translation>
    </message>
    <message>
        <source>标准</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>高</source>
        <translation>High</translation>
    </message>
    <message>
        <source>最高</source>
        <translation>Highest</translation>
    </message>
    <message>
        <source>配乐…</source>
        <translation>Music…</translation>
    </message>
    <message>
        <source>不要配乐</source>
        <translation>No music</translation>
    </message>
    <message>
        <source>无配乐</source>
        <translation>No music</translation>
    </message>
    <message>
        <source>选择配乐</source>
        <translation>Choose music</translation>
    </message>
    <message>
        <source>音频文件 (*.mp3 *.m4a *.aac *.wav *.flac *.ogg *.oga *.opus);;所有文件 (*)</source>
        <translation>Audio files (*.mp3 *.m4a *.aac *.wav *.flac *.ogg *.oga *.opus);;All files (*)</translation>
    </message>
    <message>
        <source>缓入缓出：</source>
        <translation>Easing:</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>首尾</source>
        <translation>At the ends</translation>
    </message>
    <message>
        <source>节点处</source>
        <translation>At nodes</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>正在准备预览……</source>
        <translation>Preparing the preview…</translation>
    </message>
    <message>
        <source>%1 / %2 · 帧 %3 / %4</source>
        <translation>%1 / %2 · frame %3 / %4</translation>
    </message>
    <message>
        <source>无法准备预览：%1</source>
        <translation>Cannot prepare the preview: %1</translation>
    </message>
    <message>
        <source>节点列表的一行最多%1个字符，插入后这一行将有%2个字符，所以没有插入。</source>
        <translation>A line of the node list holds at most %1 characters; with the insertion it would have %2, so nothing was inserted.</translation>
    </message>
    <message>
        <source>节点列表最多%1个字符，插入后将有%2个字符，所以没有插入。</source>
        <translation>The node list holds at most %1 characters; with the insertion it would have %2, so nothing was inserted.</translation>
    </message>
    <message>
        <source>节点列表一次最多插入%1行，这次有%2行，所以没有插入。请分几次粘贴。</source>
        <translation>At most %1 lines can be inserted into the node list at once, not %2, so nothing was inserted. Paste them in parts.</translation>
    </message>
    <message>
        <source>Lumivex 使用说明</source>
        <translation>Lumivex Help</translation>
    </message>
    <message>
        <source>找不到说明文件。查找的位置：
%1</source>
        <translation>The help document was not found. Looked in:
%1</translation>
    </message>
    <message>
        <source>打开节点列表…</source>
        <translation>Open node list…</translation>
    </message>
    <message>
        <source>保存节点列表…</source>
        <translation>Save node list…</translation>
    </message>
    <message>
        <source>打开节点列表</source>
        <translation>Open node list</translation>
    </message>
    <message>
        <source>保存节点列表</source>
        <translation>Save node list</translation>
    </message>
    <message>
        <source>节点列表 (*.txt);;所有文件 (*)</source>
        <translation>Node lists (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>节点列表.txt</source>
        <translation>nodes.txt</translation>
    </message>
    <message>
        <source>无法读取“%1”：%2</source>
        <translation>Cannot read “%1”: %2</translation>
    </message>
    <message>
        <source>“%1”不是文件，所以没有打开。</source>
        <translation>“%1” is not a file, so it was not opened.</translation>
    </message>
    <message>
        <source>“%1”有%2字节，节点列表文件最多%3字节，所以没有打开。</source>
        <translation>“%1” has %2 bytes and a node list file at most %3, so it was not opened.</translation>
    </message>
    <message>
        <source>“%1”不是文本文件：第%2字节是零字节，所以没有打开。</source>
        <translation>“%1” is not a text file: byte %2 is a zero byte, so it was not opened.</translation>
    </message>
    <message>
        <source>“%1”不是UTF-8文本：第%2字节起不是有效的UTF-8字符，所以没有打开。</source>
        <translation>“%1” is not UTF-8 text: from byte %2 on it holds no valid UTF-8 character, so it was not opened.</translation>
    </message>
    <message>
        <source>无法保存“%1”：%2</source>
        <translation>Cannot save “%1”: %2</translation>
    </message>
    <message>
        <source>GIF 动画 (*.gif)</source>
        <translation>GIF animation (*.gif)</translation>
    </message>
    <message>
        <source>PNG 图像序列，存入一个文件夹 (*)</source>
        <translation>PNG frames, into a folder (*)</translation>
    </message>
    <message>
        <source>无法从文件名判断导出格式（可用.mp4、.mkv、.webm、.mov、.gif或文件夹）：%1</source>
        <translation>cannot tell the output format from %1 (use a name ending in .mp4, .mkv, .webm, .mov or .gif, or a folder for a PNG sequence)</translation>
    </message>
    <message>
        <source>本机的FFmpeg缺少此视频所需的%1。</source>
        <translation>this FFmpeg build lacks %1, which this video needs</translation>
    </message>
    <message>
        <source>只有视频文件（MP4、MKV、WebM、MOV）可以选择质量。</source>
        <translation>a quality (--crf) applies only to a video (.mp4, .mkv, .webm, .mov), not to %1</translation>
    </message>
    <message>
        <source>只有视频文件（MP4、MKV、WebM、MOV）可以加入配乐。</source>
        <translation>music (--audio) goes only into a video (.mp4, .mkv, .webm, .mov), not into %1</translation>
    </message>
    <message>
        <source>“%2”不能存放%1编码的视频（%3）。</source>
        <translation>a %1 video (--codec) cannot be written as %2 (%3)</translation>
    </message>
    <message>
        <source>%1编码不能以此位深导出。</source>
        <translation>a %1 video cannot be written at that depth (--depth 10 takes hevc, av1, vp9, ffv1 or prores)</translation>
    </message>
    <message>
        <source>%1 × %2 需要画面尺寸 %3</source>
        <translation>%1 × %2 needs the frame %3</translation>
    </message>
    <message>
        <source>位深：</source>
        <translation>Depth:</translation>
    </message>
    <message>
        <source>%1 位</source>
        <translation>%1-bit</translation>
    </message>
    <message>
        <source>动态模糊：</source>
        <translation>Motion blur:</translation>
    </message>
    <message>
        <source>%1°</source>
        <translation>%1°</translation>
    </message>
    <message>
        <source>MP4 (H.264) (*.mp4)</source>
        <translation>MP4 (H.264) (*.mp4)</translation>
    </message>
    <message>
        <source>MP4 (HEVC) (*.mp4)</source>
        <translation>MP4 (HEVC) (*.mp4)</translation>
    </message>
    <message>
        <source>MP4 (AV1) (*.mp4)</source>
        <translation>MP4 (AV1) (*.mp4)</translation>
    </message>
    <message>
        <source>WebM (VP9) (*.webm)</source>
        <translation>WebM (VP9) (*.webm)</translation>
    </message>
    <message>
        <source>WebM (AV1) (*.webm)</source>
        <translation>WebM (AV1) (*.webm)</translation>
    </message>
    <message>
        <source>MOV (ProRes 422 HQ) (*.mov)</source>
        <translation>MOV (ProRes 422 HQ) (*.mov)</translation>
    </message>
    <message>
        <source>MKV (FFV1) (*.mkv)</source>
        <translation>MKV (FFV1) (*.mkv)</translation>
    </message>
    <message>
        <source>MKV (H.264) (*.mkv)</source>
        <translation>MKV (H.264) (*.mkv)</translation>
    </message>
    <message>
        <source>帧率应为每秒%1到%2帧，而不是%3。</source>
        <translation>--fps must be a rate from %1 to %2 frames a second, not &apos;%3&apos;</translation>
    </message>
    <message>
        <source>动态模糊的快门角度应为%1到%2度，而不是%3。</source>
        <translation>--shutter must be a whole number of degrees from %1 to %2, not &apos;%3&apos;</translation>
    </message>
    <message>
        <source>时长：</source>
        <translation>Length:</translation>
    </message>
    <message>
        <source>视频时长应为大于%1、至多%2的秒数，而不是%3。</source>
        <translation>--duration must be a number of seconds above %1 and at most %2, not &apos;%3&apos;</translation>
    </message>
    <message>
        <source>解码图像所需的内存超过每次解码可用的%2：%1</source>
        <translation>the picture %1 needs more memory to decode than the %2 a decode may take</translation>
    </message>
    <message>
        <source>故事</source>
        <translation>Story</translation>
    </message>
    <message>
        <source>故事 - %1</source>
        <translation>Story - %1</translation>
    </message>
    <message>
        <source>故事…</source>
        <translation>Story…</translation>
    </message>
    <message>
        <source>添加图片…</source>
        <translation>Add pictures…</translation>
    </message>
    <message>
        <source>删除镜头</source>
        <translation>Remove shot</translation>
    </message>
    <message>
        <source>在主窗口编辑</source>
        <translation>Edit in main window</translation>
    </message>
    <message>
        <source>转场：</source>
        <translation>Transition:</translation>
    </message>
    <message>
        <source>叠化</source>
        <translation>Dissolve</translation>
    </message>
    <message>
        <source>经黑场</source>
        <translation>Dip to black</translation>
    </message>
    <message>
        <source>直接切换</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source> 毫秒</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>音乐…</source>
        <translation>Music…</translation>
    </message>
    <message>
        <source>（无音乐）</source>
        <translation>(no music)</translation>
    </message>
    <message>
        <source>去掉音乐</source>
        <translation>Remove music</translation>
    </message>
    <message>
        <source>踩在节拍上</source>
        <translation>On the beat</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>正在准备预览：第%1个镜头……</source>
        <translation>Preparing the preview: shot %1…</translation>
    </message>
    <message>
        <source>第%1帧，共%2帧 · 镜头%3</source>
        <translation>Frame %1 of %2 · shot %3</translation>
    </message>
    <message>
        <source>导出视频…</source>
        <translation>Export video…</translation>
    </message>
    <message>
        <source>（建议路径）</source>
        <translation>(proposed path)</translation>
    </message>
    <message>
        <source>%1个节点</source>
        <translation>%1 node(s)</translation>
    </message>
    <message>
        <source>故事中还没有镜头：请先添加图片。</source>
        <translation>The story has no shots yet: add pictures first.</translation>
    </message>
    <message>
        <source>打开故事</source>
        <translation>Open story</translation>
    </message>
    <message>
        <source>保存故事</source>
        <translation>Save story</translation>
    </message>
    <message>
        <source>故事 (*.story *.txt)</source>
        <translation>Stories (*.story *.txt)</translation>
    </message>
    <message>
        <source>图片 (*.jpg *.jpeg *.png *.bmp *.gif *.heic *.heif *.avif *.webp *.tif *.tiff *.jxl)</source>
        <translation>Pictures (*.jpg *.jpeg *.png *.bmp *.gif *.heic *.heif *.avif *.webp *.tif *.tiff *.jxl)</translation>
    </message>
    <message>
        <source>音乐 (*.mp3 *.m4a *.aac *.ogg *.opus *.flac *.wav)</source>
        <translation>Music (*.mp3 *.m4a *.aac *.ogg *.opus *.flac *.wav)</translation>
    </message>
    <message>
        <source>无法打开故事“%1”：%2</source>
        <translation>Cannot open the story “%1”: %2</translation>
    </message>
    <message>
        <source>无法打开故事“%1”：第%2行：%3</source>
        <translation>Cannot open the story “%1”: line %2: %3</translation>
    </message>
    <message>
        <source>无法保存故事“%1”：%2</source>
        <translation>Cannot save the story “%1”: %2</translation>
    </message>
    <message>
        <source>镜头%1（%2）：%3</source>
        <translation>Shot %1 (%2): %3</translation>
    </message>
    <message>
        <source>故事已导出：%1（%2个镜头，%3帧，每秒%4帧）</source>
        <translation>Story exported: %1 (%2 shots, %3 frames, %4 frames a second)</translation>
    </message>
</context>
<context>
    <name>NodeListFiles</name>
    <message>
        <source>“%1”是UTF-16文本，节点列表须是UTF-8文本，所以没有打开。请在编辑器中另存为UTF-8。</source>
        <translation>“%1” is UTF-16 text; a node list must be UTF-8 text, so it was not opened. Save it as UTF-8 in an editor.</translation>
    </message>
    <message>
        <source>“%1”有%2行，节点列表最多%3行，所以没有打开。</source>
        <translation>“%1” has %2 lines and a node list at most %3, so it was not opened.</translation>
    </message>
    <message>
        <source>不能把节点列表保存到“%1”：这会替换正在使用的“%2”。请选择其他名称。</source>
        <translation>Cannot save the node list as “%1”: that would replace “%2”, which is in use. Choose another name.</translation>
    </message>
</context>
<context>
    <name>OutputDialog</name>
    <message>
        <source>按速度</source>
        <translation>As the speeds make it</translation>
    </message>
    <message>
        <source>秒数</source>
        <translation>Seconds</translation>
    </message>
    <message>
        <source>跟随配乐</source>
        <translation>As long as the music</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
</context>
<context>
    <name>PathMapView</name>
    <message>
        <source>速度</source>
        <translation>speed</translation>
    </message>
    <message>
        <source>第%1行的%2没有数字，按0处理。</source>
        <translation>Line %1: %2 holds no number; read as 0.</translation>
    </message>
</context>
<context>
    <name>PathProposer</name>
    <message>
        <source>建议路径</source>
        <translation>Propose</translation>
    </message>
    <message>
        <source>按图中的人脸和主体建议一条路径，替换节点列表（可撤销）</source>
        <translation>Propose a path from the faces and subjects in the picture, replacing the node list (can be undone)</translation>
    </message>
    <message>
        <source>请先装载一个图像，再建议路径。</source>
        <translation>Load a picture first, then propose a path.</translation>
    </message>
    <message>
        <source>无法建议路径：%1</source>
        <translation>Cannot propose a path: %1</translation>
    </message>
</context>
</TS>
